// The version the host also reports as its application version; both come from the
// repository's VERSION file at build time.
declare const __HUB_VERSION__: string;

export const appVersion: string = __HUB_VERSION__;
