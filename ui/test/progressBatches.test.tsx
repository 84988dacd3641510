// A long install: the lines of one delivery from the host reach the log together.
import { Profiler } from 'react';
import { act, screen, waitFor } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import App from '../src/App';
import type { ProgressLine } from '../src/types';
import { installHost, openTool, pressInstall } from './flows';

/** Counts the commits of the whole tree: one per state change the user can see. */
function counted() {
  const renders = { count: 0 };
  const ui = (
    <Profiler id="app" onRender={() => renders.count++}>
      <App />
    </Profiler>
  );
  return { renders, ui };
}

const numbered = (tool: string, n: number): ProgressLine[] =>
  Array.from({ length: n }, (_, i) => ({ level: 'info', text: `${tool} line ${i + 1}` }));

function logTexts() {
  return [...document.querySelectorAll('pre.hub__log > div')].map((d) => d.textContent);
}

describe('a long install', () => {
  it('shows one delivery of 5,000 lines with one render, every line kept in order', async () => {
    const { renders, ui } = counted();
    const opened = await openTool('VLC media player', installHost(), ui);
    const { host, user } = opened;
    const writeText = vi.spyOn(navigator.clipboard, 'writeText');
    const install = await pressInstall(opened);
    const event = 'install-progress:vlc';

    const sent = numbered('vlc', 5000);
    renders.count = 0;
    await act(async () => host.emit(event, ...sent));
    expect(renders.count).toBe(1);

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
    const { renders, ui } = counted();
    const opened = await openTool('uv', installHost(), ui);
    const { host, user } = opened;
    const uvAnswer = await pressInstall(opened);
    await user.click(screen.getByRole('button', { name: '← 返回 全部工具' }));
    await user.click(screen.getByText('Steam'));
    const steamAnswer = await pressInstall({ ...opened, id: 'steam' });
    await waitFor(() => expect(host.callsOf('install_tool')).toHaveLength(2));

    const uv = numbered('uv', 30);
    const steam = numbered('steam', 30);
    const handler = (event: string) => [...host.listeners].find(([, l]) => l.event === event)!;
    const [uvListener, uvTarget] = handler('install-progress:uv');
    const [steamListener, steamTarget] = handler('install-progress:steam');
    renders.count = 0;
    await act(async () =>
      host.deliver(
        uv.flatMap((line, i) => [
          [uvTarget.handler, { event: uvTarget.event, id: uvListener, payload: line }],
          [steamTarget.handler, { event: steamTarget.event, id: steamListener, payload: steam[i] }],
        ]),
      ),
    );
    expect(renders.count).toBe(1);
    await act(async () => {
      uvAnswer.resolve(0);
      steamAnswer.resolve(2);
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
