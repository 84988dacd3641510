import { act, screen, waitFor, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { detectionLine, findAlreadyInstalled, installEnv, resultText } from '../src/install';
import type { ProgressLevel } from '../src/types';
import { deferred, type Deferred } from './fakeHost.js';
import { installButton, installHost, installRun, line, openTool, pressInstall, tools } from './flows';

const tool = (id: string) => tools.find((t) => t.id === id)!;

function logLines() {
  return [...document.querySelectorAll('pre.hub__log > div')].map((d) => [d.className, d.textContent]);
}

describe('already-installed pattern', () => {
  it.each<[string[], string | true | null]>([
    [['[*] checking', 'uv already installed: 0.5.1 (x64)'], '0.5.1'],
    [['Pi 已装: 1.2.0（跳过）'], '1.2.0（跳过）'],
    [['winget: No available upgrade found.'], true],
    [['it is already latest'], true],
    [['already latest', 'already installed: 9.9'], true], // the first matching line decides
    [['Already Installed: 1.0', 'done'], null], // case-sensitive
    [['already installed: '], null], // needs a version
    [[], null],
  ])('%j gives %s', (texts, expected) => {
    expect(findAlreadyInstalled(texts.map((t) => line(t)))).toBe(expected);
  });

  it.each<[number, string[], string]>([
    [0, ['uv already installed: 0.5.1'], '✅ uv 已就绪（v0.5.1，无需重装）'],
    [0, ['No available upgrade found'], '✅ uv 已就绪（已是最新，无需重装）'],
    [0, ['[OK] done'], '✅ uv 安装完成'],
    [3, ['already latest'], '❌ 安装失败（exit 3）——展开下方日志看原因'],
    [-1, [], '❌ 安装失败（exit -1）——展开下方日志看原因'],
  ])('exit %i after %j reads %s', (code, texts, expected) => {
    expect(resultText(tool('uv'), { exitCode: code, progress: texts.map((t) => line(t)), detected: null })).toBe(expected);
  });

  // What each detection command of the catalogue prints, as check_installed hands it on
  // (white space trimmed at both ends), and the version the result line shows for it.
  const utf16 = (text: string) => [...text].map((c) => `${c}\0`).join('');
  it.each<[string, string, string]>([
    ['claude-code', '2.0.14 (Claude Code)', 'v2.0.14'],
    ['pi', '0.45.3', 'v0.45.3'],
    ['deepseek-harness', '0.1.0', 'v0.1.0'],
    ['docker', 'Docker version 27.3.1, build ce12230', 'v27.3.1'],
    ['gh', 'gh version 2.63.0 (2024-11-27)\nhttps://github.com/cli/cli/releases/tag/v2.63.0', 'v2.63.0'],
    ['uv', 'uv 0.9.9 (4fac4cb7e 2025-11-12)', 'v0.9.9'],
    ['wsl', 'WSL version: 2.3.26.0\r\nKernel version: 5.15.167.4-1\r\nWSLg version: 1.0.65', 'v2.3.26.0'],
    // wsl.exe writes UTF-16 to a pipe: a NUL after every character of its ASCII text.
    ['wsl', utf16('WSL version: 2.3.26.0\r\nKernel version: 5.15.167.4-1\r\n'), 'v2.3.26.0'],
    // No version number: the line keeps the word after "已装: ".
    ['volume-keys', 'Scancode Map    REG_BINARY    00000000000000000300000030E049E02EE051E000000000', 'vScancode'],
  ])('%s detected as %j reads %s', (id, answer, shown) => {
    const detected = tool(id);
    const run = { exitCode: 0, progress: [detectionLine(detected.name, answer)], detected: answer };
    expect(resultText(detected, run)).toBe(`✅ ${detected.name} 已就绪（${shown}，无需重装）`);
  });

  it("takes the tool's own non-blank form values, untrimmed, into the install environment", () => {
    const form = ['A', 'B', 'C', 'D', 'E', 'F'].map((key) => ({ key, label: key, kind: 'text', required: false, placeholder: '' }));
    const values = { A: 'x', B: '   ', C: '', D: ' y ', E: '\t\n', OTHER: 'secret' };
    expect(installEnv(values, form)).toEqual({ A: 'x', D: ' y ' });
    expect(installEnv(values, [])).toEqual({});
  });
});

describe('detection short-circuit', () => {
  it.each([
    ['Claude Code', '2.0.14 (Claude Code)', '✅ Claude Code 已就绪（v2.0.14，无需重装）', '开发工具 · windows · 已安装'],
    ['uv', 'uv 0.9.9 (4fac4cb7e 2025-11-12)', '✅ uv 已就绪（v0.9.9，无需重装）', '系统工具 · windows · 已安装'],
    ['Pi', 'installed', '✅ Pi 已就绪（vinstalled（跳过安装，已是最新可直接用），无需重装）', '开发工具 · windows · 已安装'],
  ])('%s detected as %j skips the install', async (name, version, result, status) => {
    const { host, user, id } = await openTool(name);
    host.commands.check_installed = () => version;
    await user.click(installButton());

    expect(await screen.findByText(result)).toHaveClass('hub__ok');
    expect(logLines()).toEqual([['hub__line hub__line--ok', `${name} 已装: ${version}（跳过安装，已是最新可直接用）`]]);
    expect(screen.getByText(status)).toBeInTheDocument();
    expect(screen.getByRole('status')).toHaveTextContent(`下一步${tool(id).post_install_hint}`);
    expect(screen.getByRole('button', { name: '🔄 检查更新 / 重装' })).toBeEnabled();
    expect(host.callsOf('check_installed')).toEqual([{ tool: id }]);
    expect(host.callsOf('install_tool')).toEqual([]);
    expect(host.calls.filter((c) => c.cmd === 'event:listen' && c.args.event !== 'deep-link://new-url')).toEqual([]);
  });

  it('goes on with the install when detection is rejected', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const opened = await openTool('Claude Code');
    opened.host.commands.check_installed = () => {
      throw 'probe broke';
    };
    await installRun(opened);
    expect(opened.host.callsOf('install_tool')).toHaveLength(1);
    expect(warn).toHaveBeenCalledWith('check_installed', 'probe broke');
    expect(screen.getByText('✅ Claude Code 安装完成')).toBeInTheDocument();
  });
});

describe('an install run', () => {
  it('streams lines into a folded log, marks the tool installed and lets go of the event', async () => {
    const opened = await openTool('Google Chrome');
    const { host, user } = opened;
    const writeText = vi.spyOn(navigator.clipboard, 'writeText');
    const install = await pressInstall(opened);
    const event = 'install-progress:chrome';
    expect(host.callsOf('check_installed')).toEqual([]); // chrome has no detection command
    expect(host.callsOf('install_tool')).toEqual([{ id: 'chrome', env: {} }]);
    expect(screen.getByRole('button', { name: '安装中…' })).toBeDisabled();
    expect(screen.getByText('⏳ 正在安装 Google Chrome，请稍候（进度看下方输出）…')).toBeInTheDocument();
    expect(document.querySelector('.hub__bar > .hub__bar-fill')).not.toBeNull();
    expect(screen.getByText('装机必备 · windows · 安装中…')).toBeInTheDocument();

    const levels: ProgressLevel[] = ['step', 'ok', 'warn', 'err', 'info'];
    const sent = Array.from({ length: 25 }, (_, i) => line(`line ${i + 1}`, levels[i % 5]));
    await act(async () => host.emit(event, ...sent));

    expect(screen.getByText('脚本输出（25 行）')).toBeInTheDocument();
    expect(screen.getByText('仅显示最后 20 行')).toHaveClass('hub__log-hint');
    const shown = logLines();
    expect(shown).toHaveLength(21);
    expect(shown[0]).toEqual(['hub__line hub__line--info', '↑ 前 5 行已折叠，点「复制完整日志」查看全部']);
    expect(shown.slice(1)).toEqual(sent.slice(5).map((l) => [`hub__line hub__line--${l.level}`, l.text]));
    expect(document.querySelector('details.hub__progress')).toHaveAttribute('open');
    expect(screen.getByText('%TEMP%\\mirecastle-hub-chrome-install.log').tagName).toBe('CODE');

    // The card in the grid shows the run too.
    await user.click(screen.getByRole('button', { name: '← 返回 全部工具' }));
    const card = screen.getByText('Google Chrome').closest('button')!;
    expect(within(card).getByText('安装中')).toHaveClass('tcard__status--busy');
    expect(card.querySelector('.tcard__dot')).toHaveClass('tcard__dot--busy');
    await user.click(card);

    await act(async () => install.resolve(0));
    expect(screen.getByText('✅ Google Chrome 安装完成')).toHaveClass('hub__ok');
    expect(screen.getByRole('status')).toHaveTextContent(tool('chrome').post_install_hint!);
    expect(screen.queryByText(/⏳/)).toBeNull();
    expect(document.querySelector('.hub__bar')).toBeNull();
    expect(screen.getByRole('button', { name: '🔄 检查更新 / 重装' })).toBeEnabled();
    await waitFor(() => expect(host.listenerCount(event)).toBe(0));

    await act(async () => host.emit(event, line('late line')));
    expect(screen.getByText('脚本输出（25 行）')).toBeInTheDocument();

    await user.click(screen.getByRole('button', { name: '📋 复制完整日志' }));
    expect(writeText).toHaveBeenCalledWith(sent.map((l) => l.text).join('\n'));
    expect(await screen.findByText('✅ 已复制')).toHaveClass('hub__ok');
  });

  it('shows exactly 20 lines without folding', async () => {
    await pressInstall(
      await openTool('VLC media player'),
      Array.from({ length: 20 }, (_, i) => line(`l${i}`)),
    );
    expect(logLines()).toHaveLength(20);
    expect(screen.queryByText(/前 .* 行已折叠/)).toBeNull();
    expect(screen.queryByText('仅显示最后 20 行')).toBeNull();
  });

  it('reads an "already installed" line of a successful run', async () => {
    await installRun(await openTool('uv'), [line('[OK] uv already installed: 0.5.1 (winget)', 'ok')]);
    expect(screen.getByText('✅ uv 已就绪（v0.5.1，无需重装）')).toBeInTheDocument();
  });

  it('sends the non-blank form values taken at the click', async () => {
    const host = installHost();
    host.commands.read_current_config = () => ({ ANTHROPIC_BASE_URL: ' https://x ', ANTHROPIC_MODEL: '  ' });
    host.commands.list_configs = () => [];
    const opened = await openTool('Claude Code', host);
    await waitFor(() => expect(host.callsOf('list_configs')).toHaveLength(1));
    await installRun(opened);
    expect(host.callsOf('install_tool')).toEqual([{ id: 'claude-code', env: { ANTHROPIC_BASE_URL: ' https://x ' } }]);
  });

  it("hands each tool's script only the values of that tool's own form", async () => {
    const host = installHost();
    host.commands.read_current_config = () => ({ ANTHROPIC_AUTH_TOKEN: 'sk-secret', ANTHROPIC_MODEL: 'm', KEEP: 'k' });
    host.commands.list_configs = () => [];
    const opened = await openTool('Claude Code', host);
    const { user } = opened;
    await waitFor(() => expect(host.callsOf('list_configs')).toHaveLength(1));
    await installRun(opened);

    const openFromGrid = async (name: string) => {
      await user.click(screen.getByRole('button', { name: '← 返回 全部工具' }));
      await user.click(screen.getByText(name));
      return { ...opened, id: tools.find((t) => t.name === name)!.id };
    };
    const git = await openFromGrid('Git 全局配置');
    await installRun(git);
    await user.type(screen.getByPlaceholderText('Zhang San'), 'Ann');
    await installRun(git);
    await installRun(await openFromGrid('VLC media player'));

    expect(host.callsOf('install_tool')).toEqual([
      { id: 'claude-code', env: { ANTHROPIC_AUTH_TOKEN: 'sk-secret', ANTHROPIC_MODEL: 'm' } },
      { id: 'git-config', env: {} },
      { id: 'git-config', env: { GIT_USER_NAME: 'Ann' } },
      { id: 'vlc', env: {} },
    ]);
  });
});

describe('overlapping runs', () => {
  it('keeps a running install going while an install link opens another tool', async () => {
    const opened = await openTool('uv');
    const { host, user } = opened;
    const install = await pressInstall(opened);

    act(() => host.emit('deep-link://new-url', ['mirecastle://install?pkg=wsl']));
    expect(screen.getByRole('heading', { level: 2 })).toHaveTextContent('WSL');
    await act(async () => host.emit('install-progress:uv', line('uv line', 'ok')));
    await act(async () => install.resolve(0));
    expect(screen.getByText('系统工具 · windows · 未安装')).toBeInTheDocument();
    expect(screen.queryByText('脚本输出（1 行）')).toBeNull();

    await user.click(screen.getByRole('button', { name: '← 返回 全部工具' }));
    await user.click(screen.getByText('uv'));
    expect(screen.getByText('✅ uv 安装完成')).toBeInTheDocument();
    expect(logLines()).toEqual([['hub__line hub__line--ok', 'uv line']]);
  });
});

describe('a failed install', () => {
  it('names a non-zero exit code and hands the tool back for a retry', async () => {
    const opened = await openTool('Steam');
    const { user } = opened;
    await installRun(opened, [line('[X] download failed', 'err')], 3);

    expect(screen.getByText('❌ 安装失败（exit 3）——展开下方日志看原因')).toHaveClass('hub__err');
    expect(screen.queryByRole('status')).toBeNull();
    expect(screen.getByRole('button', { name: '1. 装本体' })).toBeEnabled();
    expect(screen.queryByText(/⏳/)).toBeNull();
    expect(document.querySelector('.hub__bar')).toBeNull();
    expect(screen.getByText('装机必备 · windows · 未安装')).toBeInTheDocument();
    expect(logLines()).toEqual([['hub__line hub__line--err', '[X] download failed']]);

    await user.click(screen.getByRole('button', { name: '← 返回 全部工具' }));
    const card = screen.getByText('Steam').closest('button')!;
    expect(within(card).getByText('未安装')).toHaveClass('tcard__status--idle');
  });

  it('puts a rejection as the last log line with exit -1', async () => {
    const opened = await openTool('NanaZip');
    const { host } = opened;
    const install = await pressInstall(opened, [line('[*] starting', 'step')]);
    await act(async () => install.reject('spawn 失败: not found (os error 2)'));

    expect(screen.getByText('❌ 安装失败（exit -1）——展开下方日志看原因')).toHaveClass('hub__err');
    expect(logLines()).toEqual([
      ['hub__line hub__line--step', '[*] starting'],
      ['hub__line hub__line--err', 'spawn 失败: not found (os error 2)'],
    ]);
    expect(screen.getByRole('button', { name: '1. 装本体' })).toBeEnabled();
    await waitFor(() => expect(host.listenerCount('install-progress:nanazip')).toBe(0));
  });

  it('keeps an installed tool installed when a re-install fails', async () => {
    const opened = await openTool('DBeaver Community');
    await installRun(opened);
    expect(screen.getByText('✅ DBeaver Community 安装完成')).toBeInTheDocument();
    const again = await pressInstall(opened);
    expect(screen.queryByText('✅ DBeaver Community 安装完成')).toBeNull(); // a fresh run
    await act(async () => again.resolve(1));
    expect(screen.getByText('❌ 安装失败（exit 1）——展开下方日志看原因')).toBeInTheDocument();
    expect(screen.getByText('开发工具 · windows · 已安装')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: '🔄 检查更新 / 重装' })).toBeEnabled();
  });

  it('reports a refused progress subscription and does not install', async () => {
    const host = installHost();
    host.refuseListen.set('install-progress:docker', 'event:listen not allowed');
    const { user } = await openTool('Docker Desktop', host);
    await user.click(installButton());

    expect(await screen.findByText('❌ 安装失败（exit -1）——展开下方日志看原因')).toBeInTheDocument();
    expect(logLines()).toEqual([['hub__line hub__line--err', '订阅安装输出失败: event:listen not allowed']]);
    expect(host.callsOf('install_tool')).toEqual([]);
    expect(screen.getByRole('button', { name: '1. 装本体' })).toBeEnabled();
    expect(host.callbacks.size).toBe(1); // only the install-link handler is left
  });
});

describe('log panel actions', () => {
  it('shows the log path and marks the file deleted for 1.5 s', async () => {
    const host = installHost();
    host.commands.install_log_path = () => '/tmp/mirecastle-hub-pi-install.log';
    host.commands.delete_install_log = () => null;
    host.commands.check_installed = () => 'pi 1.0';
    const confirm = vi.fn(() => true);
    vi.stubGlobal('confirm', confirm);
    const { user } = await openTool('Pi', host);
    await user.click(installButton());
    expect(await screen.findByText('/tmp/mirecastle-hub-pi-install.log')).toBeInTheDocument();

    vi.useFakeTimers();
    act(() => screen.getByRole('button', { name: '删除日志文件' }).click());
    await act(async () => {});
    expect(confirm).toHaveBeenCalledWith('删除 Pi 的安装日志（上面路径那个文件）？');
    expect(host.callsOf('delete_install_log')).toEqual([{ tool: 'pi' }]);
    expect(screen.getByRole('button', { name: '删除日志文件' })).toHaveTextContent('✅ 已删除');
    expect(screen.getByText('（已删除）')).toBeInTheDocument();
    expect(screen.getByText('日志文件已删除')).toBeInTheDocument();

    act(() => vi.advanceTimersByTime(1500));
    expect(screen.getByRole('button', { name: '删除日志文件' })).toHaveTextContent(/^删除日志文件$/);
    expect(screen.queryByText('（已删除）')).toBeNull();
    expect(screen.queryByText('日志文件已删除')).toBeNull();
  });

  it('shows a refused deletion for 1.8 s and asks before deleting', async () => {
    const host = installHost();
    host.commands.delete_install_log = () => {
      throw '未知工具';
    };
    const confirm = vi.fn(() => false);
    vi.stubGlobal('confirm', confirm);
    await installRun(await openTool('Steam', host), [line('[OK] done', 'ok')]);

    act(() => screen.getByRole('button', { name: '删除日志文件' }).click());
    expect(host.callsOf('delete_install_log')).toEqual([]);

    confirm.mockReturnValue(true);
    vi.useFakeTimers();
    act(() => screen.getByRole('button', { name: '删除日志文件' }).click());
    await act(async () => {});
    expect(screen.getByText('删除失败: 未知工具')).toHaveClass('hub__log-hint');
    act(() => vi.advanceTimersByTime(1799));
    expect(screen.getByText('删除失败: 未知工具')).toBeInTheDocument();
    act(() => vi.advanceTimersByTime(1));
    expect(screen.queryByText('删除失败: 未知工具')).toBeNull();
  });

  it("never shows another tool's log path: an answer for a tool no longer selected is dropped", async () => {
    const host = installHost();
    const asked: Record<string, Array<Deferred<string>>> = { pi: [], 'claude-code': [] };
    host.commands.install_log_path = ({ tool }) => {
      const answer = deferred<string>();
      asked[String(tool)].push(answer);
      return answer.promise;
    };
    const opened = await openTool('Pi', host);
    const { user } = opened;
    const shownPath = () => document.querySelector('.hub__log-file code')!.textContent;
    const reopen = async (name: string) => {
      await user.click(screen.getByRole('button', { name: '← 返回 全部工具' }));
      await user.click(screen.getByText(name));
    };
    await act(async () => asked.pi[0].resolve('/tmp/pi.log'));
    await installRun(opened, [line('[OK] done', 'ok')]);
    expect(shownPath()).toBe('/tmp/pi.log');

    // Claude Code's path came; back on Pi, its own path is not known yet.
    await reopen('Claude Code');
    await act(async () => asked['claude-code'][0].resolve('/tmp/claude.log'));
    await reopen('Pi');
    expect(shownPath()).toBe('%TEMP%\\mirecastle-hub-pi-install.log');

    // Claude Code's answer comes after Pi's, while Pi is selected.
    await reopen('Claude Code');
    await reopen('Pi');
    await act(async () => asked.pi[2].resolve('/tmp/pi.log'));
    await act(async () => asked['claude-code'][1].resolve('/tmp/claude.log'));
    expect(shownPath()).toBe('/tmp/pi.log');
  });

  it('alerts when the clipboard refuses the copy', async () => {
    const alert = vi.fn();
    vi.stubGlobal('alert', alert);
    const opened = await openTool('VLC media player');
    const { user } = opened;
    vi.spyOn(navigator.clipboard, 'writeText').mockRejectedValue(new Error('denied'));
    await pressInstall(opened, [line('one')]);
    await user.click(screen.getByRole('button', { name: '📋 复制完整日志' }));
    await waitFor(() => expect(alert).toHaveBeenCalledWith('复制失败（WebView 可能限制了剪贴板）：Error: denied'));
    expect(screen.queryByText('✅ 已复制')).toBeNull();
  });
});
