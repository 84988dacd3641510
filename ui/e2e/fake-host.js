// Injected before the page's script: a host that follows docs/host-bridge.md and
// answers from the catalogue it is given. install_tool streams its lines in a few
// batches, the way the real host delivers them, and answers 0; halfway it holds until
// the test calls finishInstall(), so the running state stays for as long as the test
// looks at it, however slow the machine.
window.__MIRECASTLE_BRIDGE__ = (() => {
  const catalogue = window.__HUB_TEST_CATALOGUE__;
  const callbacks = new Map();
  const listeners = new Map();
  let nextCallback = 1;
  let nextListener = 1;
  const calls = [];

  const deliver = (batch) => {
    for (const [id, value] of batch) {
      const fn = callbacks.get(id);
      if (!fn) continue;
      try {
        fn(value);
      } catch (err) {
        console.error(err);
      }
    }
  };
  const emit = (event, payloads) => {
    const batch = [];
    for (const payload of payloads) {
      for (const [id, l] of listeners) if (l.event === event) batch.push([l.handler, { event, id, payload }]);
    }
    deliver(batch);
  };
  // Each batch in a task of its own, as separate deliveries.
  const nextTask = () => new Promise((resolve) => setTimeout(resolve, 0));
  let finishInstall;
  const installHeld = new Promise((resolve) => (finishInstall = resolve));

  // With __HUB_TEST_HOLD_CATALOGUE__ set, list_tools answers once the test calls releaseCatalogue().
  let releaseCatalogue;
  const catalogueHeld = window.__HUB_TEST_HOLD_CATALOGUE__
    ? new Promise((resolve) => (releaseCatalogue = resolve))
    : Promise.resolve();

  const commands = {
    list_tools: () => catalogueHeld.then(() => catalogue),
    install_log_path: ({ tool }) => (tool === 'pi' ? 'C:\\Users\\me\\AppData\\Local\\Temp\\mirecastle-hub-pi-install.log' : null),
    check_installed: () => null,
    read_current_config: () => ({}),
    list_configs: () => [],
    // The host's query for the link the application was started with: none here.
    'deep-link:get_current': () => null,
    install_tool: async ({ id }) => {
      const event = `install-progress:${id}`;
      const levels = ['step', 'info', 'info', 'ok', 'warn'];
      const lines = Array.from({ length: 24 }, (_, i) => ({
        level: levels[i % levels.length],
        text: i === 0 ? `[*] 运行 ${id}/setup-${id}.ps1` : `[${i}] 下载并安装组件 ${i} …`,
      }));
      for (let i = 0; i < lines.length; i += 6) {
        if (i === 12) await installHeld;
        await nextTask();
        emit(event, lines.slice(i, i + 6));
      }
      await nextTask();
      emit(event, [{ level: 'ok', text: '[OK] exit 0' }]);
      return 0;
    },
  };

  return {
    calls,
    invoke(cmd, args = {}) {
      calls.push({ cmd, args });
      if (cmd === 'event:listen') {
        const id = nextListener++;
        listeners.set(id, { event: args.event, handler: args.handler });
        return Promise.resolve(id);
      }
      if (cmd === 'event:unlisten') {
        listeners.delete(args.eventId);
        return Promise.resolve(null);
      }
      const command = commands[cmd];
      if (!command) return Promise.reject(`command ${cmd} not found`);
      return Promise.resolve().then(() => command(args));
    },
    registerCallback(fn) {
      const id = nextCallback++;
      callbacks.set(id, fn);
      return id;
    },
    unregisterCallback(id) {
      callbacks.delete(id);
    },
    deliver,
    listenerCount: () => listeners.size,
    finishInstall: () => finishInstall(),
    releaseCatalogue: () => releaseCatalogue(),
  };
})();
