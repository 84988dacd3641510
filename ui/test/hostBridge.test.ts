import { describe, expect, it, vi } from 'vitest';
import { errorText, invoke, isDesktopHost, listen, listenDeepLinks } from '../src/hostBridge';
import { installHost } from './flows';

describe('host bridge', () => {
  it('knows the host only by its injected object', () => {
    expect(isDesktopHost()).toBe(false);
    installHost();
    expect(isDesktopHost()).toBe(true);
  });

  it('invokes with an empty argument object by default and passes rejections on as text', async () => {
    const host = installHost();
    await expect(invoke('list_tools')).resolves.toHaveLength(17);
    expect(host.calls[0]).toEqual({ cmd: 'list_tools', args: {} });
    await expect(invoke('no_such')).rejects.toBe('command no_such not found');
    expect(errorText('plain')).toBe('plain');
    expect(errorText(new Error('boom'))).toBe('boom');
  });

  it('rejects outside the host instead of throwing', async () => {
    await expect(invoke('list_tools')).rejects.toThrow('not running inside the desktop host');
  });

  it('listens with a callback id, and its stop drops the handler before unlistening', async () => {
    const host = installHost();
    const order: string[] = [];
    const unregister = vi.spyOn(host, 'unregisterCallback').mockImplementation((id) => {
      order.push('unregister');
      host.callbacks.delete(id);
    });
    const seen: unknown[] = [];
    const stop = await listen<{ level: string }>('install-progress:uv', (e) => seen.push(e.payload));
    const [listenCall] = host.callsOf('event:listen');
    expect(listenCall).toEqual({ event: 'install-progress:uv', handler: expect.any(Number) });

    host.emit('install-progress:uv', { level: 'ok', text: 'a' }, { level: 'info', text: 'b' });
    expect(seen).toEqual([
      { level: 'ok', text: 'a' },
      { level: 'info', text: 'b' },
    ]);

    const realInvoke = host.invoke.bind(host);
    vi.spyOn(host, 'invoke').mockImplementation((cmd, args) => {
      order.push(cmd);
      return realInvoke(cmd, args);
    });
    stop();
    stop(); // a second call does nothing
    expect(order).toEqual(['unregister', 'event:unlisten']);
    expect(unregister).toHaveBeenCalledWith(listenCall.handler);
    expect(host.callsOf('event:unlisten')).toEqual([{ event: 'install-progress:uv', eventId: 1 }]);
    host.emit('install-progress:uv', { level: 'ok', text: 'late' });
    expect(seen).toHaveLength(2);
  });

  it('drops its callback when the host refuses to listen', async () => {
    const host = installHost();
    host.refuseListen.set('deep-link://new-url', 'denied');
    await expect(listenDeepLinks(() => {})).rejects.toBe('denied');
    expect(host.callbacks.size).toBe(0);
  });

  it('hands deep-link handlers the list of URLs', async () => {
    const host = installHost();
    const got: string[][] = [];
    await listenDeepLinks((urls) => got.push(urls));
    host.emit('deep-link://new-url', ['mirecastle://install?pkg=uv']);
    expect(got).toEqual([['mirecastle://install?pkg=uv']]);
  });
});
