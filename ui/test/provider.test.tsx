// The provider section of a tool's detail view: saved configurations, apply, backups, test.
import { act, screen, waitFor, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { applyQuestion, testLines } from '../src/provider';
import type { BackupEntry, EnvMap, SavedConfig, TestResult } from '../src/types';
import { deferred, type FakeHost } from './fakeHost.js';
import { installHost, installRun, openTool, type Opened } from './flows';

const target = '%USERPROFILE%\\.claude\\settings.json';

/** A backend whose saved configurations behave like configs.json: save replaces and moves to the end. */
function configBackend(settings: EnvMap = {}, saved: SavedConfig[] = []): FakeHost {
  const host = installHost();
  let configs = saved;
  host.commands.read_current_config = () => settings;
  host.commands.list_configs = () => configs;
  host.commands.save_config = ({ name, env }) => {
    configs = [...configs.filter((c) => c.name !== name), { name: String(name), env: env as EnvMap }];
    return null;
  };
  host.commands.delete_config = ({ name }) => {
    configs = configs.filter((c) => c.name !== name);
    return null;
  };
  return host;
}

/** Claude Code opened and installed, its configuration loaded: the provider section shows. */
async function installedClaude(host = configBackend()): Promise<Opened> {
  const opened = await openTool('Claude Code', host);
  await installRun(opened);
  await waitFor(() => expect(host.callsOf('list_configs').length).toBeGreaterThan(0));
  return opened;
}

/** The input of the field whose caption is `label` (with or without the required mark). */
function field(label: string): HTMLInputElement {
  const fields = [...document.querySelectorAll('.hub__field')];
  const found = fields.find((f) => [label, `${label} *`].includes(f.querySelector('span')!.textContent!));
  if (!found) throw new Error(`no field ${label}`);
  return found.querySelector('input')!;
}
const select = () => screen.getByRole('combobox') as HTMLSelectElement;
const button = (name: string) => screen.getByRole('button', { name });
const status = () => document.querySelector('.hub__status')!.textContent;

function stubDialogs(answers: { confirm?: boolean; prompt?: string | null } = {}) {
  const dialogs = {
    confirm: vi.fn(() => answers.confirm ?? true),
    prompt: vi.fn(() => answers.prompt ?? null),
    alert: vi.fn(),
  };
  vi.stubGlobal('confirm', dialogs.confirm);
  vi.stubGlobal('prompt', dialogs.prompt);
  vi.stubGlobal('alert', dialogs.alert);
  return dialogs;
}

describe('the provider form', () => {
  it('shows once installed, prefilled from the settings file, with a reveal toggle for secrets', async () => {
    const host = configBackend({ ANTHROPIC_BASE_URL: 'https://b', ANTHROPIC_AUTH_TOKEN: 'sk-1', EXTRA: 'x' });
    const opened = await openTool('Claude Code', host);
    expect(screen.queryByText('2. provider 配置（已预填当前值，可改可换）')).toBeNull();
    expect(host.callsOf('read_current_config')).toEqual([{ target }]);

    await installRun(opened);
    expect(screen.getByRole('heading', { level: 3 })).toHaveTextContent('2. provider 配置（已预填当前值，可改可换）');
    const labels = [...document.querySelectorAll('.hub__field > span')].map((s) => s.textContent);
    expect(labels).toEqual(['Base URL *', 'API Key *', 'Model *', 'Small Fast Model']);
    expect(field('Base URL')).toHaveValue('https://b');
    expect(field('Base URL')).toHaveAttribute('placeholder', 'https://… your provider anthropic endpoint');
    expect(field('Model')).toHaveValue('');
    expect(screen.queryByRole('combobox')).toBeNull(); // no saved configuration yet

    const key = field('API Key');
    expect(key).toHaveAttribute('type', 'password');
    await opened.user.click(button('显示'));
    expect(key).toHaveAttribute('type', 'text');
    expect(button('隐藏')).toHaveTextContent('🙈');
    await opened.user.click(button('隐藏'));
    expect(key).toHaveAttribute('type', 'password');
    expect(button('显示')).toHaveTextContent('👁');
    expect(field('Base URL')).toHaveAttribute('type', 'text');
  });

  it('logs a failed configuration load and keeps the values', async () => {
    const host = configBackend();
    host.commands.read_current_config = () => {
      throw 'read failed';
    };
    host.commands.list_configs = () => {
      throw 'list failed';
    };
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    await openTool('Claude Code', host);
    await waitFor(() => expect(error).toHaveBeenCalledWith('list_configs', 'list failed'));
    expect(error).toHaveBeenCalledWith('read_current_config', 'read failed');
  });

  it('drops a late configuration load of a tool that is no longer selected', async () => {
    const host = configBackend();
    const settings = deferred<EnvMap>();
    const list = deferred<SavedConfig[]>();
    host.commands.read_current_config = () => settings.promise;
    host.commands.list_configs = () => list.promise;
    const opened = await openTool('Claude Code', host);
    await opened.user.click(button('← 返回 全部工具'));
    await opened.user.click(screen.getByText('Git 全局配置'));
    await installRun({ ...opened, id: 'git-config' });
    await opened.user.type(field('Git 用户名（user.name）'), 'Ann');

    await act(async () => settings.resolve({ ANTHROPIC_MODEL: 'm1' }));
    await act(async () => list.resolve([{ name: 'A', env: {} }]));
    expect(field('Git 用户名（user.name）')).toHaveValue('Ann');
    expect(screen.queryByRole('combobox')).toBeNull();
  });

  it('shares the values across tools; the Git tool cannot apply and has no backups or test', async () => {
    const host = configBackend({ ANTHROPIC_MODEL: 'm1' });
    const dialogs = stubDialogs({ prompt: 'mine' });
    const opened = await installedClaude(host);
    await opened.user.click(button('← 返回 全部工具'));
    await opened.user.click(screen.getByText('Git 全局配置'));
    await installRun({ ...opened, id: 'git-config' });
    expect(host.callsOf('read_current_config')).toHaveLength(1); // Git has no settings target

    await opened.user.type(field('Git 用户名（user.name）'), 'Ann');
    await opened.user.click(button('3. 应用此配置'));
    expect(dialogs.confirm).not.toHaveBeenCalled();
    expect(host.callsOf('write_config')).toEqual([]);
    expect(screen.queryByText('查看 / 恢复备份')).toBeNull();
    expect(screen.queryByText('4. 测试（claude --version + API ping）')).toBeNull();

    await opened.user.click(button('另存为配置'));
    expect(host.callsOf('save_config')).toEqual([{ name: 'mine', env: { ANTHROPIC_MODEL: 'm1', GIT_USER_NAME: 'Ann' } }]);
    expect(select()).toHaveValue('mine');
  });
});

describe('saved configurations', () => {
  const saved: SavedConfig[] = [
    { name: 'A', env: { ANTHROPIC_BASE_URL: 'https://a', ANTHROPIC_MODEL: 'ma' } },
    { name: 'B', env: { ANTHROPIC_BASE_URL: 'https://b' } },
  ];

  it('switching saves the edited configuration first, then loads the chosen one', async () => {
    const host = configBackend({}, saved);
    const { user } = await installedClaude(host);
    expect([...select().options].map((o) => [o.value, o.text])).toEqual([
      ['', '（切换到已保存配置…）'],
      ['A', 'A'],
      ['B', 'B'],
    ]);
    expect(button('删除该配置')).toBeDisabled();

    await user.selectOptions(select(), 'A');
    expect(host.callsOf('save_config')).toEqual([]); // nothing chosen before
    expect(field('Base URL')).toHaveValue('https://a');
    await user.type(field('Model'), '2');

    await user.selectOptions(select(), 'B');
    expect(host.callsOf('save_config')).toEqual([
      { name: 'A', env: { ANTHROPIC_BASE_URL: 'https://a', ANTHROPIC_MODEL: 'ma2' } },
    ]);
    expect([...select().options].map((o) => o.value)).toEqual(['', 'B', 'A']); // A moved to the end
    expect(select()).toHaveValue('B');
    expect(field('Base URL')).toHaveValue('https://b');
    expect(field('Model')).toHaveValue(''); // B has no model

    await user.selectOptions(select(), '');
    expect(host.callsOf('save_config')).toHaveLength(2);
    expect(select()).toHaveValue('');
    expect(field('Base URL')).toHaveValue('https://b'); // the values stay
  });

  it('a failed auto-save is only a console warning; the switch goes on', async () => {
    const host = configBackend({}, saved);
    const { user } = await installedClaude(host);
    await user.selectOptions(select(), 'A');
    host.commands.save_config = () => {
      throw '保存配置失败: disk full';
    };
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    await user.selectOptions(select(), 'B');
    expect(warn).toHaveBeenCalledWith('auto-save current config failed', '保存配置失败: disk full');
    expect(select()).toHaveValue('B');
    expect(field('Base URL')).toHaveValue('https://b');
  });

  it('save-as takes the name as typed; cancel and empty do nothing; a failure alerts', async () => {
    const host = configBackend({ ANTHROPIC_MODEL: 'm' }, saved);
    const dialogs = stubDialogs();
    const { user } = await installedClaude(host);

    for (const answer of [null, '']) {
      dialogs.prompt.mockReturnValueOnce(answer);
      await user.click(button('另存为配置'));
    }
    expect(dialogs.prompt).toHaveBeenCalledWith('配置名称（如：火山引擎 ark / 百度千帆 / 自定义1）', '');
    expect(host.callsOf('save_config')).toEqual([]);

    dialogs.prompt.mockReturnValueOnce('  ');
    await user.click(button('另存为配置'));
    expect(host.callsOf('save_config')).toEqual([{ name: '  ', env: { ANTHROPIC_MODEL: 'm' } }]);
    await waitFor(() => expect(select()).toHaveValue('  '));

    dialogs.prompt.mockReturnValueOnce('A'); // replaces A without a question
    await user.click(button('另存为配置'));
    expect([...select().options].map((o) => o.value)).toEqual(['', 'B', '  ', 'A']);
    expect(dialogs.confirm).not.toHaveBeenCalled();

    host.commands.save_config = () => {
      throw '保存配置失败: 权限不足';
    };
    dialogs.prompt.mockReturnValueOnce('C');
    await user.click(button('另存为配置'));
    await waitFor(() => expect(dialogs.alert).toHaveBeenCalledWith('保存失败: 保存配置失败: 权限不足'));
    expect(select()).toHaveValue('A');
  });

  it('delete asks with the chosen name, clears it and keeps the values; a failure alerts', async () => {
    const host = configBackend({}, saved);
    const dialogs = stubDialogs({ confirm: false });
    const { user } = await installedClaude(host);
    await user.selectOptions(select(), 'A');

    await user.click(button('删除该配置'));
    expect(dialogs.confirm).toHaveBeenCalledWith('删除配置「A」？');
    expect(host.callsOf('delete_config')).toEqual([]);

    dialogs.confirm.mockReturnValue(true);
    host.commands.delete_config = () => {
      throw '删除配置失败: busy';
    };
    await user.click(button('删除该配置'));
    await waitFor(() => expect(dialogs.alert).toHaveBeenCalledWith('删除失败: 删除配置失败: busy'));
    expect(select()).toHaveValue('A');

    host.commands.delete_config = () => null;
    await user.click(button('删除该配置'));
    expect(host.callsOf('delete_config')).toEqual([{ name: 'A' }, { name: 'A' }]);
    await waitFor(() => expect(select()).toHaveValue(''));
    expect(field('Base URL')).toHaveValue('https://a');
    expect(button('删除该配置')).toBeDisabled();
  });
});

describe('apply, backups and restore', () => {
  const backups: BackupEntry[] = [
    { name: 'settings.json.bak.200', path: '/h/.claude/settings.json.bak.200', ts: 200, summary: 'https://b · m' },
    { name: 'settings.json.bak.100', path: '/h/.claude/settings.json.bak.100', ts: 100, summary: '' },
  ];

  it('apply asks, writes every value and moves the tool to "configured"', async () => {
    const host = configBackend({ ANTHROPIC_BASE_URL: 'https://b', HIDDEN: 'kept' });
    const dialogs = stubDialogs({ confirm: false });
    const written = deferred<null>();
    host.commands.write_config = () => written.promise;
    const { user } = await installedClaude(host);

    await user.click(button('3. 应用此配置'));
    expect(dialogs.confirm).toHaveBeenCalledWith(applyQuestion);
    expect(host.callsOf('write_config')).toEqual([]);

    dialogs.confirm.mockReturnValue(true);
    await user.clear(field('Base URL'));
    await user.click(button('3. 应用此配置'));
    expect(host.callsOf('write_config')).toEqual([{ target, env: { ANTHROPIC_BASE_URL: '', HIDDEN: 'kept' }, keepRecent: 5 }]);
    for (const name of ['3. 应用此配置', '另存为配置', '🔄 检查更新 / 重装']) expect(button(name)).toBeDisabled();
    expect(field('Base URL')).toBeEnabled();

    await act(async () => written.resolve(null));
    expect(screen.getByText('✅ 已保存到 ~/.claude/settings.json（原配置已备份，可恢复）')).toHaveClass('hub__msg');
    expect(status()).toBe('开发工具 · windows · 已配置');
    expect(button('3. 应用此配置')).toBeEnabled();
    expect(button('查看 / 恢复备份')).toBeEnabled();
    expect(button('4. 测试（claude --version + API ping）')).toBeEnabled();
  });

  it('a refused write shows the backend text and keeps the phase', async () => {
    const host = configBackend();
    stubDialogs({ confirm: true });
    host.commands.write_config = () => {
      throw 'settings.json 顶层非对象';
    };
    const { user } = await installedClaude(host);
    await user.click(button('3. 应用此配置'));
    expect(await screen.findByText('❌ 保存失败: settings.json 顶层非对象')).toBeInTheDocument();
    expect(status()).toBe('开发工具 · windows · 已安装');
    expect(button('3. 应用此配置')).toBeEnabled();
  });

  it('lists backups on every press, restores after a question, then reads the list again', async () => {
    const host = configBackend();
    const dialogs = stubDialogs({ confirm: true });
    host.commands.write_config = () => null;
    let listed: BackupEntry[] = [];
    host.commands.list_backups = () => listed;
    const { user } = await installedClaude(host);
    await user.click(button('3. 应用此配置'));

    await user.click(button('查看 / 恢复备份'));
    expect(await screen.findByText('无备份')).toHaveClass('hub__muted');
    listed = backups;
    await user.click(button('查看 / 恢复备份'));
    expect(host.callsOf('list_backups')).toEqual([{ target }, { target }]);
    const rows = [...document.querySelectorAll('.hub__bak')].map((r) => r.querySelector('.hub__bak-meta')!.textContent);
    expect(rows).toEqual(['https://b · msettings.json.bak.200', '（无配置摘要）settings.json.bak.100']);

    const restored = deferred<null>();
    host.commands.restore_backup = () => restored.promise;
    const order: string[] = [];
    dialogs.alert.mockImplementation((text: string) => order.push(text));
    host.commands.list_backups = () => {
      order.push('list_backups');
      return backups;
    };
    const second = document.querySelectorAll('.hub__bak')[1] as HTMLElement;
    dialogs.confirm.mockReturnValueOnce(false);
    await user.click(within(second).getByRole('button', { name: '恢复' }));
    expect(host.callsOf('restore_backup')).toEqual([]);
    await user.click(within(second).getByRole('button', { name: '恢复' }));
    expect(dialogs.confirm).toHaveBeenLastCalledWith(
      '恢复备份 settings.json.bak.100？\n当前 settings.json 也会先备份（防丢），然后用该备份覆盖。',
    );
    expect(host.callsOf('restore_backup')).toEqual([{ target, bakPath: '/h/.claude/settings.json.bak.100' }]);
    expect(button('3. 应用此配置')).toBeDisabled();
    expect(within(second).getByRole('button', { name: '恢复' })).toBeDisabled();

    await act(async () => restored.resolve(null));
    expect(order).toEqual(['✅ 已恢复。', 'list_backups']);
    expect(button('3. 应用此配置')).toBeEnabled();
    expect(status()).toBe('开发工具 · windows · 已配置');
  });

  it('alerts a failed listing or restore and keeps the shown list', async () => {
    const host = configBackend();
    const dialogs = stubDialogs({ confirm: true });
    host.commands.write_config = () => null;
    host.commands.list_backups = () => backups;
    const { user } = await installedClaude(host);
    await user.click(button('3. 应用此配置'));
    await user.click(button('查看 / 恢复备份'));
    await screen.findByText('https://b · m');

    host.commands.list_backups = () => {
      throw '读取备份目录失败: denied';
    };
    await user.click(button('查看 / 恢复备份'));
    await waitFor(() => expect(dialogs.alert).toHaveBeenCalledWith('读备份失败: 读取备份目录失败: denied'));
    expect(document.querySelectorAll('.hub__bak')).toHaveLength(2);

    host.commands.restore_backup = () => {
      throw '恢复失败: No such file (os error 2)';
    };
    await user.click(screen.getAllByRole('button', { name: '恢复' })[0]);
    await waitFor(() => expect(dialogs.alert).toHaveBeenLastCalledWith('恢复失败: 恢复失败: No such file (os error 2)'));
    expect(host.callsOf('list_backups')).toHaveLength(2); // not read again
    expect(button('3. 应用此配置')).toBeEnabled();
  });
});

describe('the endpoint test', () => {
  it.each<[Partial<TestResult>, string, string]>([
    [{ version_ok: true, version: '2.0.14', ping_ok: true, ping_status: 200 }, '✅ 本体: 2.0.14', '✅ API 验证通过（HTTP 200）'],
    [{ version: '', ping_status: 401, error: null }, '❌ claude 未装: ', '❌ API 失败（HTTP 401）'],
    [{ version: '', ping_status: 0, error: '' }, '❌ claude 未装: ', '❌ API 失败（HTTP 0）'],
    [{ ping_status: 0, error: 'timeout' }, '❌ claude 未装: ', '❌ API 失败（HTTP 0: timeout）'],
  ])('%j reads %s / %s', (fields, version, ping) => {
    const res: TestResult = { version_ok: false, version: '', ping_ok: false, ping_status: 0, error: null, ...fields };
    expect(testLines(res).map((l) => l.text)).toEqual([version, ping]);
  });

  async function configured(host: FakeHost) {
    stubDialogs({ confirm: true });
    host.commands.write_config = () => null;
    const opened = await installedClaude(host);
    await opened.user.click(button('3. 应用此配置'));
    return opened;
  }

  it('sends the form values, shows both lines and moves to "tested" even when the ping fails', async () => {
    const host = configBackend({ ANTHROPIC_BASE_URL: 'http://127.0.0.1:9', ANTHROPIC_AUTH_TOKEN: 'sk' });
    const answer = deferred<TestResult>();
    host.commands.test_claude = () => answer.promise;
    const { user } = await configured(host);

    await user.click(button('4. 测试（claude --version + API ping）'));
    expect(host.callsOf('test_claude')).toEqual([{ baseUrl: 'http://127.0.0.1:9', token: 'sk', model: '' }]);
    expect(button('4. 测试（claude --version + API ping）')).toBeDisabled();
    await act(async () => answer.resolve({ version_ok: true, version: '2.0.14', ping_ok: false, ping_status: 401, error: null }));

    const lines = [...document.querySelectorAll('.hub__test > span')].map((s) => [s.className, s.textContent]);
    expect(lines).toEqual([
      ['hub__ok', '✅ 本体: 2.0.14'],
      ['hub__err', '❌ API 失败（HTTP 401）'],
    ]);
    expect(status()).toBe('开发工具 · windows · 已就绪 ✅');

    // A later apply goes back to "configured" and keeps the test's lines.
    await user.click(button('3. 应用此配置'));
    expect(status()).toBe('开发工具 · windows · 已配置');
    expect(screen.getByText('✅ 本体: 2.0.14')).toBeInTheDocument();
  });

  it('shows a rejected test as two failure lines and keeps the phase', async () => {
    const host = configBackend();
    host.commands.test_claude = () => {
      throw 'missing argument baseUrl';
    };
    const { user } = await configured(host);
    await user.click(button('4. 测试（claude --version + API ping）'));
    expect(await screen.findByText('❌ API 失败（HTTP 0: missing argument baseUrl）')).toHaveClass('hub__err');
    expect(screen.getByText('❌ claude 未装:')).toHaveClass('hub__err');
    expect(host.callsOf('test_claude')).toEqual([{ baseUrl: '', token: '', model: '' }]);
    expect(status()).toBe('开发工具 · windows · 已配置');
    expect(button('4. 测试（claude --version + API ping）')).toBeEnabled();
  });

  it('a new install hides the form and the test step until the next apply', async () => {
    const host = configBackend();
    const opened = await configured(host);
    await installRun(opened);
    expect(status()).toBe('开发工具 · windows · 已安装');
    expect(screen.getByText('2. provider 配置（已预填当前值，可改可换）')).toBeInTheDocument();
    expect(screen.queryByText('4. 测试（claude --version + API ping）')).toBeNull();
    expect(screen.queryByText('查看 / 恢复备份')).toBeNull();
  });
});
