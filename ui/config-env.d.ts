// The one Node.js call the build configuration makes (the interface has no Node types).
declare module 'node:fs' {
  export function readFileSync(path: URL, encoding: 'utf8'): string;
}
