import { defineConfig } from 'vitest/config';

export default defineConfig({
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
