// The interface tests' one stand-in for the desktop host, following docs/host-bridge.md.
// The Vitest tests call createFakeHost; the chromium tests put its source text into the
// page before the interface's script runs, so it must use nothing from outside its body.

/** @typedef {(args: Record<string, unknown>) => unknown} Command */
/** @typedef {ReturnType<typeof createFakeHost>} FakeHost */

/**
 * @param {unknown[]} catalogue what list_tools answers
 */
export function createFakeHost(catalogue) {
  const eventName = /^[\p{L}\p{N}\-/:_]+$/u;
  /** @type {Map<number, (value: unknown) => void>} */
  const callbacks = new Map();
  /** @type {Map<number, { event: string; handler: number }>} */
  const listeners = new Map();
  let nextCallback = 1;
  let nextListener = 1;

  const host = {
    /** @type {Array<{ cmd: string; args: Record<string, unknown> }>} */
    calls: [],
    callbacks,
    listeners,
    /**
     * Application commands; anything missing is rejected like the real dispatcher does.
     * @type {Record<string, Command>}
     */
    commands: {
      list_tools: () => catalogue,
      install_log_path: () => null,
      read_current_config: () => ({}),
      list_configs: () => [],
      // The host's query for the link the application was started with: none here.
      'deep-link:get_current': () => null,
    },
    /**
     * Events whose listen request the host refuses, with the refusal text.
     * @type {Map<string, string>}
     */
    refuseListen: new Map(),

    /**
     * @param {string} cmd
     * @param {object} [args]
     * @returns {Promise<unknown>}
     */
    invoke(cmd, args = {}) {
      const named = /** @type {Record<string, unknown>} */ (args);
      host.calls.push({ cmd, args: named });
      if (cmd === 'event:listen') {
        const event = String(named.event);
        if (!eventName.test(event)) return Promise.reject(`invalid event name: ${event}`);
        const refusal = host.refuseListen.get(event);
        if (refusal !== undefined) return Promise.reject(refusal);
        const id = nextListener++;
        listeners.set(id, { event, handler: Number(named.handler) });
        return Promise.resolve(id);
      }
      if (cmd === 'event:unlisten') {
        listeners.delete(Number(named.eventId));
        return Promise.resolve(null);
      }
      const command = host.commands[cmd];
      if (!command) return Promise.reject(`command ${cmd} not found`);
      try {
        return Promise.resolve(command(named));
      } catch (err) {
        return Promise.reject(err);
      }
    },

    /**
     * @param {(value: unknown) => void} fn
     * @returns {number}
     */
    registerCallback(fn) {
      const id = nextCallback++;
      callbacks.set(id, fn);
      return id;
    },

    /** @param {number} id */
    unregisterCallback(id) {
      callbacks.delete(id);
    },

    /** @param {Array<[number, unknown]>} batch */
    deliver(batch) {
      for (const [id, value] of batch) {
        const fn = callbacks.get(id);
        if (!fn) continue;
        try {
          fn(value);
        } catch (err) {
          // one failing callback does not stop the batch
          console.error(err);
        }
      }
    },

    /**
     * Emits each payload to every listener of the event, all in one delivery.
     * @param {string} event
     * @param {...unknown} payloads
     */
    emit(event, ...payloads) {
      /** @type {Array<[number, unknown]>} */
      const batch = [];
      for (const payload of payloads) {
        for (const [id, l] of listeners) {
          if (l.event === event) batch.push([l.handler, { event, id, payload }]);
        }
      }
      host.deliver(batch);
    },

    /**
     * The listeners of one event, or of all events when none is named.
     * @param {string} [event]
     */
    listenerCount(event) {
      return [...listeners.values()].filter((l) => event === undefined || l.event === event).length;
    },

    /** @param {string} cmd */
    callsOf(cmd) {
      return host.calls.filter((c) => c.cmd === cmd).map((c) => c.args);
    },
  };
  return host;
}

/**
 * @template T
 * @typedef {{ promise: Promise<T>; resolve: (value: T) => void; reject: (err: unknown) => void }} Deferred
 */

/**
 * A promise that the test settles.
 * @template T
 * @returns {Deferred<T>}
 */
export function deferred() {
  /** @type {(value: T) => void} */
  let resolve = () => {};
  /** @type {(err: unknown) => void} */
  let reject = () => {};
  /** @type {Promise<T>} */
  const promise = new Promise((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}
