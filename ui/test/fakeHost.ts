// An in-page stand-in for the desktop host, following docs/host-bridge.md.
import type { HostBridge } from '../src/hostBridge';
import catalogue from './fixtures/catalogue.json';
import type { Tool } from '../src/types';

type Command = (args: Record<string, unknown>) => unknown;

export interface Deferred<T> {
  promise: Promise<T>;
  resolve: (value: T) => void;
  reject: (err: unknown) => void;
}

export function deferred<T>(): Deferred<T> {
  let resolve!: (value: T) => void;
  let reject!: (err: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

export const tools = catalogue as Tool[];

const eventName = /^[\p{L}\p{N}\-/:_]+$/u;

export class FakeHost implements HostBridge {
  readonly calls: Array<{ cmd: string; args: Record<string, unknown> }> = [];
  readonly callbacks = new Map<number, (value: unknown) => void>();
  readonly listeners = new Map<number, { event: string; handler: number }>();
  /** Application commands; anything missing is rejected like the real dispatcher does. */
  commands: Record<string, Command> = {
    list_tools: () => tools,
    install_log_path: () => null,
    read_current_config: () => ({}),
    list_configs: () => [],
    // The host's query for the link the application was started with: none here.
    'deep-link:get_current': () => null,
  };
  /** Events whose listen request the host refuses, with the refusal text. */
  refuseListen = new Map<string, string>();
  private nextCallback = 1;
  private nextListener = 1;

  invoke(cmd: string, args: object = {}): Promise<unknown> {
    const named = args as Record<string, unknown>;
    this.calls.push({ cmd, args: named });
    if (cmd === 'event:listen') {
      const event = String(named.event);
      if (!eventName.test(event)) return Promise.reject(`invalid event name: ${event}`);
      const refusal = this.refuseListen.get(event);
      if (refusal !== undefined) return Promise.reject(refusal);
      const id = this.nextListener++;
      this.listeners.set(id, { event, handler: Number(named.handler) });
      return Promise.resolve(id);
    }
    if (cmd === 'event:unlisten') {
      this.listeners.delete(Number(named.eventId));
      return Promise.resolve(null);
    }
    const command = this.commands[cmd];
    if (!command) return Promise.reject(`command ${cmd} not found`);
    try {
      return Promise.resolve(command(named));
    } catch (err) {
      return Promise.reject(err);
    }
  }

  registerCallback(fn: (value: unknown) => void): number {
    const id = this.nextCallback++;
    this.callbacks.set(id, fn);
    return id;
  }

  unregisterCallback(id: number): void {
    this.callbacks.delete(id);
  }

  deliver(batch: Array<[number, unknown]>): void {
    for (const [id, value] of batch) {
      const fn = this.callbacks.get(id);
      if (!fn) continue;
      try {
        fn(value);
      } catch {
        // one failing callback does not stop the batch
      }
    }
  }

  /** Emits each payload to every listener of the event, all in one delivery. */
  emit(event: string, ...payloads: unknown[]): void {
    const batch: Array<[number, unknown]> = [];
    for (const payload of payloads) {
      for (const [id, l] of this.listeners) {
        if (l.event === event) batch.push([l.handler, { event, id, payload }]);
      }
    }
    this.deliver(batch);
  }

  listenerCount(event: string): number {
    return [...this.listeners.values()].filter((l) => l.event === event).length;
  }

  callsOf(cmd: string): Array<Record<string, unknown>> {
    return this.calls.filter((c) => c.cmd === cmd).map((c) => c.args);
  }
}

export function installHost(host = new FakeHost()): FakeHost {
  window.__MIRECASTLE_BRIDGE__ = host;
  return host;
}
