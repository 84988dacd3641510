import { readFileSync } from 'node:fs';
import { defineConfig } from 'vitest/config';

// One version for the whole product: the host's CMake project reads the same file.
const version = readFileSync(new URL('../VERSION', import.meta.url), 'utf8').trim();

export default defineConfig({
  define: {
    __HUB_VERSION__: JSON.stringify(version),
  },
  build: {
    // Every file is served from the binary's own table: no data URIs, one script, one stylesheet.
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
    reportCompressedSize: false,
  },
  test: {
    environment: 'jsdom',
    include: ['test/**/*.test.{ts,tsx}'],
    setupFiles: ['test/setup.ts'],
  },
});
