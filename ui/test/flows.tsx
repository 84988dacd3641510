// The steps that many interface tests share: a host, open a tool, run its install.
import type { ReactElement } from 'react';
import { act, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { expect } from 'vitest';
import App from '../src/App';
import type { ProgressLevel, ProgressLine, Tool } from '../src/types';
import { createFakeHost, deferred, type Deferred, type FakeHost } from './fakeHost.js';
import catalogue from './fixtures/catalogue.json';

export const tools = catalogue as Tool[];

/** Puts a fake host with the catalogue where the page looks for the desktop host. */
export function installHost(host: FakeHost = createFakeHost(tools)): FakeHost {
  window.__MIRECASTLE_BRIDGE__ = host;
  return host;
}

export const line = (text: string, level: ProgressLevel = 'info'): ProgressLine => ({ level, text });

export const toolNamed = (name: string) => tools.find((t) => t.name === name)!;

export interface Opened {
  host: FakeHost;
  user: ReturnType<typeof userEvent.setup>;
  id: string;
}

/** Renders the app and opens the named tool's detail view. Detection finds nothing. */
export async function openTool(name: string, host = installHost(), ui: ReactElement = <App />): Promise<Opened> {
  const user = userEvent.setup();
  host.commands.check_installed ??= () => null;
  render(ui);
  await user.click(await screen.findByText(name));
  return { host, user, id: toolNamed(name).id };
}

export function installButton() {
  return screen.getByRole('button', { name: /^(1\. 装本体|🔄 检查更新 \/ 重装)$/ });
}

/**
 * Presses install, waits until the progress subscription stands and emits `lines` in one
 * delivery. The install call stays open until the test answers the returned promise.
 */
export async function pressInstall(o: Opened, lines: ProgressLine[] = []): Promise<Deferred<number>> {
  const answer = deferred<number>();
  o.host.commands.install_tool = () => answer.promise;
  await o.user.click(installButton());
  const event = `install-progress:${o.id}`;
  await waitFor(() => expect(o.host.listenerCount(event)).toBe(1));
  if (lines.length > 0) await act(async () => o.host.emit(event, ...lines));
  return answer;
}

/** A whole install run: press, stream `lines`, answer `code`, and the subscription ends. */
export async function installRun(o: Opened, lines: ProgressLine[] = [], code = 0) {
  const answer = await pressInstall(o, lines);
  await act(async () => answer.resolve(code));
  await waitFor(() => expect(o.host.listenerCount(`install-progress:${o.id}`)).toBe(0));
}
