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

/** The host operation that answers the link the application was started with, or null. */
export const currentLinksQuery = 'deep-link:get_current';

/** The tool ids named by the install links of a payload, in order; anything else is skipped. */
export function installLinkTargets(links: unknown): string[] {
  if (!Array.isArray(links)) return [];
  return links.map(installLinkTarget).filter((id): id is string => id !== null);
}
