// Installs and their log: the install flow of the selected tool, and the log panel's
// path, copy and delete.
import { useState } from 'react';
import { errorText, invoke, listen, type StopListening } from './hostBridge';
import { detectionLine, installEnv, markMs, toastMs } from './install';
import { lineBatcher, type Phase, type ToolState } from './toolState';
import type { EnvMap, ProgressLine, Tool } from './types';
import { useLoadFor } from './useLoadFor';
import type { ToolStatesControl } from './useToolStates';
import { useIsNewSelection, type Selection } from './useSelection';

export interface InstallLog {
  /** Where the selected tool's setup script writes its log, when the backend knows. */
  logPath: string | null;
  logCopied: boolean;
  logDeleted: boolean;
  logToast: string | null;
  copyLog(): void;
  deleteLog(): void;
}

export interface Installs extends InstallLog {
  runInstall(): Promise<void>;
  flashLogToast(text: string, ms?: number): void;
}

export interface InstallsInput {
  selection: Selection;
  /** The selected tool and its state, as they stand at this render. */
  tool: Tool | undefined;
  state: ToolState;
  formValues: EnvMap;
  toolStates: ToolStatesControl;
}

export function useInstalls({ selection, tool, state, formValues, toolStates }: InstallsInput): Installs {
  const [logCopied, setLogCopied] = useState(false);
  const [logDeleted, setLogDeleted] = useState(false);
  const [logToast, setLogToast] = useState<string | null>(null);
  const [logPath, setLogPath] = useState<string | null>(null);
  const { patchToolState, appendLines, failRun } = toolStates;

  // A new selection clears the log marks and the earlier tool's path at once, and asks for
  // its own tool's log path; until that comes the panel shows the usual place.
  if (useIsNewSelection(selection)) {
    setLogDeleted(false);
    setLogToast(null);
    setLogPath(null);
  }
  useLoadFor(selection, ({ tool: chosen }, ifCurrent) => {
    if (!chosen) return;
    invoke<string | null>('install_log_path', { tool: chosen.id }).then(
      ifCurrent((path) => setLogPath(typeof path === 'string' ? path : null)),
      ifCurrent(() => setLogPath(null)),
    );
  });

  async function runInstall() {
    if (!tool) return;
    const { id, name } = tool;
    // Only the tool's own fields: the shared values may hold another tool's secrets.
    const env = installEnv(formValues, tool.form);
    // A failed run hands the tool back in the phase it had, so the button offers a retry.
    const retryPhase: Phase = state.phase === 'installing' ? 'idle' : state.phase;

    patchToolState(id, { phase: 'installing', progress: [], exitCode: null, detected: null, busy: true });

    if (tool.detect_command) {
      try {
        const version = await invoke<unknown>('check_installed', { tool: id });
        if (typeof version === 'string' && version !== '') {
          patchToolState(id, {
            exitCode: 0,
            progress: [detectionLine(name, version)],
            detected: version,
            phase: 'installed',
            busy: false,
          });
          return;
        }
      } catch (err) {
        console.warn('check_installed', err);
      }
    }

    // One append per delivered batch, not one state change per line.
    const lines = lineBatcher((batch) => appendLines(id, batch));
    let stop: StopListening;
    try {
      stop = await listen<ProgressLine>(`install-progress:${id}`, (e) => lines.push(e.payload));
    } catch (err) {
      failRun(id, `订阅安装输出失败: ${errorText(err)}`, retryPhase);
      return;
    }

    // Every line reaches the page before the answer; the lines still waiting are appended
    // before the result, so the log is complete when the exit code shows.
    try {
      const code = await invoke<number>('install_tool', { id, env });
      lines.flush();
      patchToolState(id, { exitCode: code, busy: false, phase: code === 0 ? 'installed' : retryPhase });
    } catch (err) {
      lines.flush();
      failRun(id, errorText(err), retryPhase);
    }
    stop();
  }

  function flashLogToast(text: string, ms = toastMs) {
    setLogToast(text);
    setTimeout(() => setLogToast(null), ms);
  }

  function copyLog() {
    const text = state.progress.map((line) => line.text).join('\n');
    if (text === '') return;
    Promise.resolve()
      .then(() => navigator.clipboard.writeText(text))
      .then(
        () => {
          setLogCopied(true);
          setTimeout(() => setLogCopied(false), markMs);
        },
        (err: unknown) => window.alert(`复制失败（WebView 可能限制了剪贴板）：${String(err)}`),
      );
  }

  function deleteLog() {
    if (!tool) return;
    if (!window.confirm(`删除 ${tool.name} 的安装日志（上面路径那个文件）？`)) return;
    invoke('delete_install_log', { tool: tool.id }).then(
      () => {
        setLogDeleted(true);
        flashLogToast('日志文件已删除', markMs);
        setTimeout(() => setLogDeleted(false), markMs);
      },
      (err: unknown) => flashLogToast(`删除失败: ${errorText(err)}`),
    );
  }

  return { logPath, logCopied, logDeleted, logToast, runInstall, copyLog, deleteLog, flashLogToast };
}
