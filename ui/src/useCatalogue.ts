import { useEffect, useRef, useState } from 'react';
import { invoke, isDesktopHost } from './hostBridge';
import type { Tool } from './types';

/** The catalogue, asked for once per page; it stays empty outside the host or on failure. */
export function useCatalogue(): Tool[] {
  const [tools, setTools] = useState<Tool[]>([]);
  const asked = useRef(false);
  useEffect(() => {
    // Once per page, also under StrictMode's second effect run.
    if (asked.current) return;
    asked.current = true;
    // Outside the host the catalogue stays empty and nothing is called.
    if (!isDesktopHost()) return;
    invoke<Tool[]>('list_tools').then(setTools, (err: unknown) => console.error('list_tools', err));
  }, []);
  return tools;
}
