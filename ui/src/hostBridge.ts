// The page's only way to the backend: the object the desktop host injects
// (see docs/host-bridge.md for the contract).

export interface HostBridge {
  invoke(cmd: string, args?: object): Promise<unknown>;
  registerCallback(fn: (value: unknown) => void): number;
  unregisterCallback(id: number): void;
  deliver(batch: Array<[number, unknown]>): void;
}

export interface HostEvent<T> {
  event: string;
  id: number;
  payload: T;
}

export type StopListening = () => void;

declare global {
  interface Window {
    __MIRECASTLE_BRIDGE__?: HostBridge;
  }
}

export const deepLinkEvent = 'deep-link://new-url';

function bridge(): HostBridge | undefined {
  return typeof window === 'undefined' ? undefined : window.__MIRECASTLE_BRIDGE__;
}

function requireBridge(): HostBridge {
  const b = bridge();
  if (!b) throw new Error('not running inside the desktop host');
  return b;
}

export function isDesktopHost(): boolean {
  return bridge() !== undefined;
}

/** Rejections carry the backend's error string; anything else is turned into text. */
export function errorText(err: unknown): string {
  if (typeof err === 'string') return err;
  if (err instanceof Error) return err.message;
  return String(err);
}

export function invoke<T = unknown>(cmd: string, args: object = {}): Promise<T> {
  return new Promise<unknown>((resolve, reject) => {
    requireBridge().invoke(cmd, args).then(resolve, reject);
  }) as Promise<T>;
}

export async function listen<T>(
  event: string,
  handler: (e: HostEvent<T>) => void,
): Promise<StopListening> {
  const b = requireBridge();
  const cb = b.registerCallback((value) => handler(value as HostEvent<T>));
  let eventId: number;
  try {
    eventId = (await b.invoke('event:listen', { event, handler: cb })) as number;
  } catch (err) {
    b.unregisterCallback(cb);
    throw err;
  }
  let stopped = false;
  return () => {
    if (stopped) return;
    stopped = true;
    // Drop the handler first so nothing reaches it while the host lets go.
    b.unregisterCallback(cb);
    b.invoke('event:unlisten', { event, eventId }).catch((err: unknown) => {
      console.warn('event:unlisten', event, err);
    });
  };
}

export function listenDeepLinks(handler: (urls: string[]) => void): Promise<StopListening> {
  return listen<string[]>(deepLinkEvent, (e) => handler(e.payload));
}
