/** The tool id named by a `mirecastle://install?pkg=<id>` link, or null for anything else. */
export function installLinkTarget(link: unknown): string | null {
  if (typeof link !== 'string') return null;
  let url: URL;
  try {
    url = new URL(link);
  } catch {
    return null;
  }
  if (url.protocol !== 'mirecastle:' || url.host !== 'install') return null;
  const pkg = url.searchParams.get('pkg');
  return pkg ? pkg : null;
}
