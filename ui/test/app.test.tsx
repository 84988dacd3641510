import { StrictMode } from 'react';
import { act, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import App from '../src/App';
import { installLinkTarget } from '../src/deepLinks';
import { cardStatus, initialToolState, type Phase, type ToolStates } from '../src/toolState';
import { deferred } from './fakeHost.js';
import { installHost, openTool, pressInstall, tools } from './flows';
import versionFile from '../../VERSION?raw';

// The product's one version, which the interface shows as its own text.
const version = versionFile.trim();

const deepLink = 'deep-link://new-url';

function navItems() {
  const nav = screen.getByRole('navigation', { name: '工具分类' });
  return within(nav)
    .getAllByRole('button')
    .map((b) => b.textContent);
}

function cardNames() {
  return [...document.querySelectorAll('.tcard__name')].map((n) => n.textContent);
}

async function renderWithCatalogue(host = installHost()) {
  const user = userEvent.setup();
  render(<App />);
  await screen.findByText('17 个工具 · 点卡片查看安装');
  return { host, user };
}

describe('outside the desktop host', () => {
  it('shows an empty catalogue and reports nothing', async () => {
    const error = vi.spyOn(console, 'error');
    const warn = vi.spyOn(console, 'warn');
    render(<App />);
    await act(async () => {});
    expect(screen.getByRole('heading', { level: 1 })).toHaveTextContent('全部工具');
    expect(screen.getByText('0 个工具 · 点卡片查看安装')).toBeInTheDocument();
    expect(navItems()).toEqual(['全部0']);
    expect(document.querySelectorAll('.tcard')).toHaveLength(0);
    expect(error).not.toHaveBeenCalled();
    expect(warn).not.toHaveBeenCalled();
    expect(screen.getByText(`v${version}`)).toHaveClass('shell__ver');
  });
});

describe('catalogue and grid', () => {
  it('lists categories in order of first appearance with their counts', async () => {
    const { host, user } = await renderWithCatalogue();
    expect(host.callsOf('list_tools')).toEqual([{}]);
    expect(navItems()).toEqual(['全部17', '开发工具7', '装机必备4', '系统工具6']);
    expect(cardNames()).toEqual(tools.map((t) => t.name));

    await user.click(screen.getByRole('button', { name: /^装机必备/ }));
    expect(screen.getByRole('heading', { level: 1 })).toHaveTextContent('装机必备');
    expect(screen.getByText('4 个工具 · 点卡片查看安装')).toBeInTheDocument();
    expect(cardNames()).toEqual(['Google Chrome', 'VLC media player', 'NanaZip', 'Steam']);
    expect(screen.getByRole('button', { name: /^装机必备/ })).toHaveClass('shell__nav-item--on');
    expect(screen.getByRole('button', { name: /^全部/ })).not.toHaveClass('shell__nav-item--on');
  });

  it('draws each card with icon, description, category and idle status', async () => {
    await renderWithCatalogue();
    const card = screen.getByText('WSL').closest('button')!;
    expect(card).toHaveClass('tcard');
    expect(card.querySelector('.tcard__dot')).toHaveClass('tcard__dot--idle');
    expect(card.querySelector('.tcard__icon img')).toHaveAttribute('src', '/icons/wsl.png');
    expect(card.querySelector('.tcard__cat')).toHaveTextContent('系统工具');
    expect(card.querySelector('.tcard__status')).toHaveTextContent('未安装');
    expect(card.querySelector('.tcard__status')).toHaveClass('tcard__status--idle');
    expect(card.querySelector('.tcard__desc')).toHaveTextContent(tools.find((t) => t.id === 'wsl')!.desc);
  });

  it('logs a rejected catalogue load and stays empty', async () => {
    const host = installHost();
    host.commands.list_tools = () => {
      throw 'backend down';
    };
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    render(<App />);
    await waitFor(() => expect(error).toHaveBeenCalledWith('list_tools', 'backend down'));
    expect(screen.getByText('0 个工具 · 点卡片查看安装')).toBeInTheDocument();
    expect(navItems()).toEqual(['全部0']);
    error.mockRestore();
  });

  it.each<[Phase | undefined, string, string]>([
    [undefined, '未安装', 'idle'],
    ['idle', '未安装', 'idle'],
    ['installing', '安装中', 'busy'],
    ['installed', '已安装', 'ok'],
    ['configured', '已就绪', 'ok'],
    ['tested', '已就绪', 'ok'],
  ])('card status of phase %s is %s (%s)', (phase, label, cls) => {
    const states: ToolStates = phase ? { x: { ...initialToolState(), phase } } : {};
    expect(cardStatus(states, 'x')).toEqual({ label, cls });
  });

  it('labels each phase in the detail status line and on the card as the tool moves on', async () => {
    const host = installHost();
    host.commands.read_current_config = () => ({});
    host.commands.list_configs = () => [];
    host.commands.write_config = () => null;
    host.commands.test_claude = () => ({ version_ok: true, version: '2.0', ping_ok: true, ping_status: 200, error: null });
    vi.stubGlobal('confirm', () => true);
    const opened = await openTool('Claude Code', host);
    const status = () => document.querySelector('.hub__status')!.textContent;
    const card = async () => {
      await opened.user.click(screen.getByRole('button', { name: '← 返回 全部工具' }));
      const text = screen.getByText('Claude Code').closest('button')!.querySelector('.tcard__status')!.textContent;
      await opened.user.click(screen.getByText('Claude Code'));
      return text;
    };
    expect([status(), await card()]).toEqual(['开发工具 · windows · 未安装', '未安装']);
    const install = await pressInstall(opened);
    expect([status(), await card()]).toEqual(['开发工具 · windows · 安装中…', '安装中']);
    await act(async () => install.resolve(0));
    expect([status(), await card()]).toEqual(['开发工具 · windows · 已安装', '已安装']);
    await opened.user.click(screen.getByRole('button', { name: '3. 应用此配置' }));
    expect([status(), await card()]).toEqual(['开发工具 · windows · 已配置', '已就绪']);
    await opened.user.click(screen.getByRole('button', { name: '4. 测试（claude --version + API ping）' }));
    expect([status(), await card()]).toEqual(['开发工具 · windows · 已就绪 ✅', '已就绪']);
  });
});

describe('opening a tool', () => {
  it('shows the detail view and loads the log path and configuration once per new selection', async () => {
    const { host, user } = await renderWithCatalogue();
    host.commands.install_log_path = () => 'C:\\Temp\\mirecastle-hub-claude-code-install.log';
    host.commands.read_current_config = () => ({ ANTHROPIC_MODEL: 'm1' });
    host.commands.list_configs = () => [];

    await user.click(screen.getByText('Claude Code'));
    expect(screen.getByRole('heading', { level: 2 })).toHaveTextContent('Claude Code');
    expect(screen.getByText('开发工具 · windows · 未安装')).toHaveClass('hub__status');
    expect(screen.getByRole('button', { name: '← 返回 全部工具' })).toBeInTheDocument();
    expect(screen.getByRole('button', { name: '1. 装本体' })).toBeEnabled();
    await waitFor(() => expect(host.callsOf('list_configs')).toHaveLength(1));
    expect(host.callsOf('install_log_path')).toEqual([{ tool: 'claude-code' }]);
    expect(host.callsOf('read_current_config')).toEqual([{ target: '%USERPROFILE%\\.claude\\settings.json' }]);

    // Back and the same tool again: nothing is loaded again.
    await user.click(screen.getByRole('button', { name: '← 返回 全部工具' }));
    await user.click(screen.getByText('Claude Code'));
    expect(host.callsOf('install_log_path')).toHaveLength(1);

    // A category button while the detail is open returns to that category's grid.
    await user.click(screen.getByRole('button', { name: /^系统工具/ }));
    expect(screen.getByRole('heading', { level: 1 })).toHaveTextContent('系统工具');
    await user.click(screen.getByText('WSL'));
    expect(screen.getByRole('button', { name: '← 返回 系统工具' })).toBeInTheDocument();
    await waitFor(() => expect(host.callsOf('install_log_path')).toHaveLength(2));
    expect(host.callsOf('read_current_config')).toHaveLength(1); // WSL has no settings target
  });
});

describe('install links', () => {
  it.each([
    ['mirecastle://install?pkg=wsl', 'wsl'],
    ['mirecastle://install?pkg=claude%2Dcode&pkg=uv', 'claude-code'],
    ['mirecastle://install/?pkg=uv', 'uv'],
    ['mirecastle://install?pkg=', null],
    ['mirecastle://install', null],
    ['mirecastle://open?pkg=wsl', null],
    ['https://install?pkg=wsl', null],
    ['not a url', null],
    [42, null],
  ])('%s names %s', (link, id) => {
    expect(installLinkTarget(link)).toBe(id);
  });

  it('opens the named tool; links without a tool change nothing', async () => {
    const { host } = await renderWithCatalogue();
    await waitFor(() => expect(host.listenerCount(deepLink)).toBe(1));

    act(() => host.emit(deepLink, ['mirecastle://install?pkg=', 'mirecastle://other?pkg=wsl', 'junk']));
    expect(screen.getByRole('heading', { level: 1 })).toHaveTextContent('全部工具');

    act(() => host.emit(deepLink, ['mirecastle://install?pkg=uv', 'mirecastle://install?pkg=wsl']));
    expect(screen.getByRole('heading', { level: 2 })).toHaveTextContent('WSL');
    await waitFor(() => expect(host.callsOf('install_log_path')).toEqual([{ tool: 'wsl' }]));
  });

  it('opens a link that arrives before the catalogue once the catalogue names its tool', async () => {
    const host = installHost();
    const catalogue = deferred<unknown>();
    host.commands.list_tools = () => catalogue.promise;
    render(<App />);
    await waitFor(() => expect(host.listenerCount(deepLink)).toBe(1));

    act(() => host.emit(deepLink, ['mirecastle://install?pkg=claude-code']));
    expect(screen.getByRole('heading', { level: 1 })).toHaveTextContent('全部工具');

    await act(async () => catalogue.resolve(tools));
    expect(screen.getByRole('heading', { level: 2 })).toHaveTextContent('Claude Code');
    await waitFor(() => expect(host.callsOf('install_log_path')).toEqual([{ tool: 'claude-code' }]));
  });

  it('opens the link the application was started with, asked for once listening', async () => {
    const host = installHost();
    host.commands['deep-link:get_current'] = () => ['mirecastle://install?pkg=wsl'];
    render(<App />);
    expect(await screen.findByRole('heading', { level: 2 })).toHaveTextContent('WSL');
    expect(host.callsOf('deep-link:get_current')).toHaveLength(1);
  });

  it('an id outside the catalogue changes nothing', async () => {
    const { host, user } = await renderWithCatalogue();
    await waitFor(() => expect(host.listenerCount(deepLink)).toBe(1));
    await user.click(screen.getByText('WSL'));
    act(() => host.emit(deepLink, ['mirecastle://install?pkg=nope']));
    expect(screen.getByRole('heading', { level: 2 })).toHaveTextContent('WSL');
    await user.click(screen.getByRole('button', { name: /^全部/ }));
    act(() => host.emit(deepLink, ['mirecastle://install?pkg=nope']));
    expect(screen.getByRole('heading', { level: 1 })).toHaveTextContent('全部工具');
  });

  it('subscribes once under StrictMode and lets go on unmount', async () => {
    const host = installHost();
    const { unmount } = render(
      <StrictMode>
        <App />
      </StrictMode>,
    );
    await screen.findByText('17 个工具 · 点卡片查看安装');
    await waitFor(() => expect(host.callsOf('event:unlisten')).toHaveLength(1));
    expect(host.listenerCount(deepLink)).toBe(1);
    expect(host.callbacks.size).toBe(1);
    expect(host.callsOf('list_tools')).toHaveLength(1);

    act(() => host.emit(deepLink, ['mirecastle://install?pkg=wsl']));
    expect(screen.getByRole('heading', { level: 2 })).toHaveTextContent('WSL');
    await waitFor(() => expect(host.callsOf('install_log_path')).toHaveLength(1));

    unmount();
    await waitFor(() => expect(host.listenerCount(deepLink)).toBe(0));
    expect(host.callbacks.size).toBe(0);
  });

  it('runs on without install links when the subscription is refused', async () => {
    const host = installHost();
    host.refuseListen.set(deepLink, 'not allowed');
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    await renderWithCatalogue(host);
    await waitFor(() => expect(warn).toHaveBeenCalledWith('deep-link listen', 'not allowed'));
    expect(host.callbacks.size).toBe(0);
    warn.mockRestore();
  });
});
