import { useEffect, useState } from 'react';
import { currentLinksQuery, installLinkTargets } from './deepLinks';
import { invoke, isDesktopHost, listenDeepLinks, type StopListening } from './hostBridge';
import type { Tool } from './types';

/**
 * Opens the tool named by each install link the host publishes, and by the link the
 * application was started with. A link opens its tool once the catalogue holds it; an id
 * that the catalogue does not hold changes nothing.
 */
export function useInstallLinks(tools: Tool[], openTool: (id: string) => void) {
  // The tool of the latest install link, until the catalogue can tell whether it exists.
  const [linkRequest, setLinkRequest] = useState<{ id: string } | null>(null);
  if (linkRequest !== null && tools.length > 0) {
    setLinkRequest(null);
    if (tools.some((tool) => tool.id === linkRequest.id)) openTool(linkRequest.id);
  }

  useEffect(() => {
    if (!isDesktopHost()) return;
    let stop: StopListening | null = null;
    let unmounted = false;
    const openLinks = (links: unknown) => {
      for (const id of installLinkTargets(links)) setLinkRequest({ id });
    };
    listenDeepLinks(openLinks).then(
      (stopListening) => {
        if (unmounted) return stopListening();
        stop = stopListening;
        // A link the application was started with was published before this page existed.
        invoke<unknown>(currentLinksQuery).then(openLinks, (err: unknown) => console.warn('deep-link current', err));
      },
      (err: unknown) => console.warn('deep-link listen', err),
    );
    return () => {
      unmounted = true;
      stop?.();
    };
  }, []);
}
