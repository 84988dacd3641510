import type { EnvMap, TestResult } from './types';

export const savePrompt = '配置名称（如：火山引擎 ark / 百度千帆 / 自定义1）';

export const applyQuestion = [
  '将把你的 provider 配置保存到 Claude Code 的设置文件（~/.claude/settings.json）。',
  '原文件会自动备份，可恢复。',
  '',
  '确认保存？',
].join('\n');

export const appliedText = '✅ 已保存到 ~/.claude/settings.json（原配置已备份，可恢复）';

export function restoreQuestion(name: string): string {
  return `恢复备份 ${name}？\n当前 settings.json 也会先备份（防丢），然后用该备份覆盖。`;
}

export function deleteQuestion(name: string): string {
  return `删除配置「${name}」？`;
}

/** The endpoint test's arguments: the form's current values, empty when absent. */
export function testArgs(values: EnvMap): { baseUrl: string; token: string; model: string } {
  return {
    baseUrl: values.ANTHROPIC_BASE_URL ?? '',
    token: values.ANTHROPIC_AUTH_TOKEN ?? '',
    model: values.ANTHROPIC_MODEL ?? '',
  };
}

/** What a rejected test shows: neither check passed, the reason in the ping line. */
export function failedTest(error: string): TestResult {
  return { version_ok: false, version: '', ping_ok: false, ping_status: 0, error };
}

export interface ResultLine {
  ok: boolean;
  text: string;
}

export function testLines(res: TestResult): [ResultLine, ResultLine] {
  const version: ResultLine = res.version_ok
    ? { ok: true, text: `✅ 本体: ${res.version}` }
    : { ok: false, text: `❌ claude 未装: ${res.version}` };
  let ping: ResultLine;
  if (res.ping_ok) ping = { ok: true, text: `✅ API 验证通过（HTTP ${res.ping_status}）` };
  else if (!res.error) ping = { ok: false, text: `❌ API 失败（HTTP ${res.ping_status}）` };
  else ping = { ok: false, text: `❌ API 失败（HTTP ${res.ping_status}: ${res.error}）` };
  return [version, ping];
}

/** The form and the test step show once the tool is installed. */
export function showsProvider(phase: string): boolean {
  return phase === 'installed' || phase === 'configured' || phase === 'tested';
}

/** The backup block and the test step show once an apply has succeeded. */
export function showsTestStep(phase: string): boolean {
  return phase === 'configured' || phase === 'tested';
}
