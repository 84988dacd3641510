import type { EnvMap, FormField, ProgressLine, Tool } from './types';

export const logTailLines = 20;
export const markMs = 1500;
export const toastMs = 1800;

const alreadyInstalled = /already installed: (\S+)|已装: (\S+)|already latest|No available upgrade found/;

/** The version a run reported as already present, true for "already latest", null when no line says so. */
export function findAlreadyInstalled(lines: ProgressLine[]): string | true | null {
  for (const line of lines) {
    const m = alreadyInstalled.exec(line.text);
    if (m) return m[1] ?? m[2] ?? true;
  }
  return null;
}

/**
 * The environment of a tool's setup script: the values of the tool's own form fields.
 * The form values are shared by all tools, so anything else in them (another tool's
 * provider key, say) must not reach this script or the installers it starts. Blank values
 * are left out; the rest goes to the script exactly as typed.
 */
export function installEnv(values: EnvMap, form: readonly FormField[]): EnvMap {
  const env: EnvMap = {};
  for (const { key } of form) {
    const value = Object.hasOwn(values, key) ? values[key] : '';
    if (value.trim() !== '') env[key] = value;
  }
  return env;
}

export function detectionLine(name: string, version: string): ProgressLine {
  return { level: 'ok', text: `${name} 已装: ${version}（跳过安装，已是最新可直接用）` };
}

// Digits joined by dots: "0.9.9" of "uv 0.9.9 (…)", "27.3.1" of "Docker version 27.3.1, build …".
const versionNumber = /\d+(?:\.\d+)+/;

/**
 * The first version number in a detection answer, or null when it holds none. wsl.exe
 * answers a pipe in UTF-16, which reaches the page with a NUL after every character.
 */
export function versionIn(answer: string): string | null {
  return versionNumber.exec(answer.replaceAll('\0', ''))?.[0] ?? null;
}

export interface RunResult {
  exitCode: number;
  progress: ProgressLine[];
  detected: string | null;
}

export function resultText(tool: Tool, run: RunResult): string {
  if (run.exitCode !== 0) return `❌ 安装失败（exit ${run.exitCode}）——展开下方日志看原因`;
  // Many version commands begin with the program's name ("uv 0.9.9 (…)"): after a detection
  // the line names the answer's version number; the log line keeps the whole answer.
  const found = (run.detected === null ? null : versionIn(run.detected)) ?? findAlreadyInstalled(run.progress);
  if (found === true) return `✅ ${tool.name} 已就绪（已是最新，无需重装）`;
  if (found !== null) return `✅ ${tool.name} 已就绪（v${found}，无需重装）`;
  return `✅ ${tool.name} 安装完成`;
}

export function fallbackLogPath(id: string): string {
  return `%TEMP%\\mirecastle-hub-${id}-install.log`;
}
