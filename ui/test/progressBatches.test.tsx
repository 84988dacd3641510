// A long install: the lines of one delivery from the host reach the log together.
import { act, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import App from '../src/App';
import type { ProgressLine } from '../src/types';
import { deferred, installHost } from './fakeHost';

// Counts every call of a component state setter of the interface.
const setterCalls = vi.hoisted(() => ({ count: 0 }));
vi.mock('react', async (importOriginal) => {
  const react = await importOriginal<typeof import('react')>();
  const counted = new WeakMap<object, unknown>();
  function useState<S>(initial: S | (() => S)) {
    const [value, set] = react.useState(initial);
    let setter = counted.get(set) as typeof set | undefined;
    if (!setter) {
      setter = (action) => {
        setterCalls.count++;
        set(action);
      };
      counted.set(set, setter);
    }
    return [value, setter] as const;
  }
  return { ...react, default: react, useState };
});

const numbered = (tool: string, n: number): ProgressLine[] =>
  Array.from({ length: n }, (_, i) => ({ level: 'info', text: `${tool} line ${i + 1}` }));

function logTexts() {
  return [...document.querySelectorAll('pre.hub__log > div')].map((d) => d.textContent);
}

async function startInstall(name: string, user: ReturnType<typeof userEvent.setup>) {
  await user.click(await screen.findByText(name));
  await user.click(screen.getByRole('button', { name: '1. 装本体' }));
}

describe('a long install', () => {
  it('takes one delivery of 5,000 lines into the log in one state update, in order', async () => {
    const host = installHost();
    const install = deferred<number>();
    host.commands.install_tool = () => install.promise;
    const user = userEvent.setup();
    const writeText = vi.spyOn(navigator.clipboard, 'writeText');
    render(<App />);
    await startInstall('VLC media player', user);
    const event = 'install-progress:vlc';
    await waitFor(() => expect(host.listenerCount(event)).toBe(1));

    const sent = numbered('vlc', 5000);
    setterCalls.count = 0;
    await act(async () => host.emit(event, ...sent));
    expect(setterCalls.count).toBe(1);

    expect(screen.getByText('脚本输出（5000 行）')).toBeInTheDocument();
    expect(logTexts()).toEqual([
      '↑ 前 4980 行已折叠，点「复制完整日志」查看全部',
      ...sent.slice(4980).map((l) => l.text),
    ]);
    await user.click(screen.getByRole('button', { name: '📋 复制完整日志' }));
    expect(writeText).toHaveBeenCalledWith(sent.map((l) => l.text).join('\n'));

    await act(async () => install.resolve(0));
    expect(screen.getByText('✅ VLC media player 安装完成')).toBeInTheDocument();
    expect(screen.getByText('脚本输出（5000 行）')).toBeInTheDocument();
    await waitFor(() => expect(host.listenerCount(event)).toBe(0));
  });

  it('keeps every line of two tools whose lines arrive in one delivery', async () => {
    const host = installHost();
    const answers = { uv: deferred<number>(), steam: deferred<number>() };
    host.commands.check_installed = () => null;
    host.commands.install_tool = ({ id }) => answers[id as 'uv' | 'steam'].promise;
    const user = userEvent.setup();
    render(<App />);
    await startInstall('uv', user);
    await user.click(screen.getByRole('button', { name: '← 返回 全部工具' }));
    await startInstall('Steam', user);
    await waitFor(() => expect(host.callsOf('install_tool')).toHaveLength(2));

    const uv = numbered('uv', 30);
    const steam = numbered('steam', 30);
    const handler = (event: string) => [...host.listeners].find(([, l]) => l.event === event)!;
    const [uvListener, uvTarget] = handler('install-progress:uv');
    const [steamListener, steamTarget] = handler('install-progress:steam');
    await act(async () =>
      host.deliver(
        uv.flatMap((line, i) => [
          [uvTarget.handler, { event: uvTarget.event, id: uvListener, payload: line }],
          [steamTarget.handler, { event: steamTarget.event, id: steamListener, payload: steam[i] }],
        ]),
      ),
    );
    await act(async () => {
      answers.uv.resolve(0);
      answers.steam.resolve(2);
    });

    expect(screen.getByText('❌ 安装失败（exit 2）——展开下方日志看原因')).toBeInTheDocument();
    expect(screen.getByText('脚本输出（30 行）')).toBeInTheDocument();
    expect(logTexts().slice(1)).toEqual(steam.slice(10).map((l) => l.text));
    await user.click(screen.getByRole('button', { name: '← 返回 全部工具' }));
    await user.click(screen.getByText('uv'));
    expect(screen.getByText('✅ uv 安装完成')).toBeInTheDocument();
    expect(logTexts().slice(1)).toEqual(uv.slice(10).map((l) => l.text));
  });
});
