// The one Node.js call the build configuration makes (the interface has no Node types).
declare module 'node:fs' {
  export function readFileSync(path: URL, encoding: 'utf8'): string;
}
// A file's text, as Vite's "?raw" import gives it (the tests read the VERSION file so).
declare module '*?raw' {
  const text: string;
  export default text;
}
