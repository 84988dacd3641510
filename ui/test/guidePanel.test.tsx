// The guide viewer of a tool's detail view: folded, raw text, a copy button.
import { act, render, screen, waitFor } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { GuidePanel } from '../src/GuidePanel';
import { deferred } from './fakeHost.js';
import { installHost, openTool } from './flows';

describe('the guide viewer', () => {
  const guide = '# uv\n\n## 这是什么\n\n- **快**';

  it('shows the guide as raw text, folded, and copies all of it', async () => {
    const host = installHost();
    host.commands.read_guide = () => guide;
    const { user } = await openTool('uv', host);
    // The clipboard stands once user-event is set up.
    const writeText = vi.spyOn(navigator.clipboard, 'writeText');
    const summary = await screen.findByText('📖 查看指南（这是什么 / 怎么用 / 常见问题）');
    const details = summary.closest('details')!;
    expect(details).not.toHaveAttribute('open');
    expect(host.callsOf('read_guide')).toEqual([{ tool: 'uv' }]);
    await waitFor(() => expect(details.querySelector('pre.hub__log')!.textContent).toBe(guide));

    vi.useFakeTimers({ shouldAdvanceTime: true });
    await user.click(screen.getByRole('button', { name: '📋 复制全文（给 AI 或自己存档）' }));
    expect(writeText).toHaveBeenCalledWith(guide);
    expect(screen.getByText('✅ 已复制')).toHaveClass('hub__ok');
    act(() => vi.advanceTimersByTime(1500));
    expect(screen.queryByText('✅ 已复制')).toBeNull();
  });

  it('reads "加载中…" until the answer comes; a copy then puts an empty text', async () => {
    const host = installHost();
    const answer = deferred<string>();
    host.commands.read_guide = () => answer.promise;
    const { user } = await openTool('uv', host);
    const writeText = vi.spyOn(navigator.clipboard, 'writeText');
    expect(document.querySelector('.hub__progress pre')!.textContent).toBe('加载中…');
    await user.click(screen.getByRole('button', { name: '📋 复制全文（给 AI 或自己存档）' }));
    expect(writeText).toHaveBeenCalledWith('');
    expect(await screen.findByText('✅ 已复制')).toBeInTheDocument();
    await act(async () => answer.resolve(guide));
  });

  it.each([
    ['no guide', () => null],
    ['a rejection', () => Promise.reject('read_guide: 缺少参数')],
  ])('shows nothing for %s', async (_, read) => {
    const host = installHost();
    host.commands.read_guide = read;
    await openTool('uv', host);
    await waitFor(() => expect(host.callsOf('read_guide')).toHaveLength(1));
    await act(async () => {});
    expect(screen.queryByText(/查看指南/)).toBeNull();
  });

  it('drops the answer for a tool that is no longer shown', async () => {
    const host = installHost();
    const answers: Record<string, ReturnType<typeof deferred<string>>> = { uv: deferred(), wsl: deferred() };
    host.commands.read_guide = ({ tool }) => answers[String(tool)].promise;
    await openTool('uv', host);
    await waitFor(() => expect(host.listenerCount('deep-link://new-url')).toBe(1));
    act(() => host.emit('deep-link://new-url', ['mirecastle://install?pkg=wsl']));
    await act(async () => answers.wsl.resolve('WSL guide'));
    await act(async () => answers.uv.resolve('uv guide'));
    expect(document.querySelector('.hub__progress pre')!.textContent).toBe('WSL guide');
  });

  it('shows nothing outside the desktop host, not even the loading state', () => {
    const { container } = render(<GuidePanel toolId="uv" />);
    expect(container).toBeEmptyDOMElement();
  });

  it('shows nothing when the clipboard refuses the copy', async () => {
    const host = installHost();
    host.commands.read_guide = () => guide;
    vi.spyOn(navigator.clipboard, 'writeText').mockRejectedValue(new Error('denied'));
    const alert = vi.fn();
    vi.stubGlobal('alert', alert);
    const { user } = await openTool('uv', host);
    await user.click(await screen.findByRole('button', { name: '📋 复制全文（给 AI 或自己存档）' }));
    await act(async () => {});
    expect(screen.queryByText('✅ 已复制')).toBeNull();
    expect(alert).not.toHaveBeenCalled();
  });
});
