import type { BackupEntry, ProgressLine, TestResult } from './types';

export type Phase = 'idle' | 'installing' | 'installed' | 'configured' | 'tested';

export interface ToolState {
  phase: Phase;
  progress: ProgressLine[];
  exitCode: number | null;
  /** The detection answer that made the last run stop short, else null. */
  detected: string | null;
  busy: boolean;
  writeMsg: string | null;
  testRes: TestResult | null;
  backups: BackupEntry[];
  showBackups: boolean;
}

export type ToolStates = Record<string, ToolState>;

export function initialToolState(): ToolState {
  return {
    phase: 'idle',
    progress: [],
    exitCode: null,
    detected: null,
    busy: false,
    writeMsg: null,
    testRes: null,
    backups: [],
    showBackups: false,
  };
}

/** Lays `patch` over the tool's entry (or a fresh one); every other entry is kept. */
function patchedStates(states: ToolStates, id: string, patch: Partial<ToolState>): ToolStates {
  return { ...states, [id]: { ...(states[id] ?? initialToolState()), ...patch } };
}

/** Appends `lines`, in order, to the tool's log with one copy of it. */
function withLines(states: ToolStates, id: string, lines: readonly ProgressLine[]): ToolStates {
  const current = states[id] ?? initialToolState();
  return { ...states, [id]: { ...current, progress: current.progress.concat(lines) } };
}

/**
 * The changes of the per-tool state. Each is applied to the latest states, so changes
 * issued by flows that run at the same time (several installs, an apply during an
 * install) are all kept, in the order issued.
 */
export type ToolStateChange =
  | { kind: 'patch'; id: string; patch: Partial<ToolState> }
  | { kind: 'lines'; id: string; lines: readonly ProgressLine[] }
  /** A run that ended without an exit code: the reason becomes the last log line. */
  | { kind: 'failRun'; id: string; text: string; phase: Phase };

export function toolStatesReducer(states: ToolStates, change: ToolStateChange): ToolStates {
  switch (change.kind) {
    case 'patch':
      return patchedStates(states, change.id, change.patch);
    case 'lines':
      return withLines(states, change.id, change.lines);
    case 'failRun': {
      const logged = withLines(states, change.id, [{ level: 'err', text: change.text }]);
      return patchedStates(logged, change.id, { exitCode: -1, busy: false, phase: change.phase });
    }
  }
}

export interface LineBatcher {
  /** Keeps a line; the lines kept during one turn of the page go out together. */
  push(line: ProgressLine): void;
  /** Hands on every kept line now (nothing when there is none). */
  flush(): void;
}

/**
 * Gathers the lines of one run so that a whole delivery from the host (one `deliver` call,
 * often thousands of lines) becomes one `append` in a microtask, instead of one state
 * update, and one copy of the log, per line.
 */
export function lineBatcher(append: (lines: ProgressLine[]) => void): LineBatcher {
  let pending: ProgressLine[] = [];
  let queued = false;
  function flush() {
    queued = false;
    if (pending.length === 0) return;
    const lines = pending;
    pending = [];
    append(lines);
  }
  return {
    push(line) {
      pending.push(line);
      if (!queued) {
        queued = true;
        queueMicrotask(flush);
      }
    },
    flush,
  };
}

export const phaseLabels: Record<Phase, string> = {
  idle: '未安装',
  installing: '安装中…',
  installed: '已安装',
  configured: '已配置',
  tested: '已就绪 ✅',
};

export type CardStatusClass = 'idle' | 'ok' | 'busy';

export function cardStatus(states: ToolStates, id: string): { label: string; cls: CardStatusClass } {
  switch (states[id]?.phase) {
    case 'tested':
    case 'configured':
      return { label: '已就绪', cls: 'ok' };
    case 'installed':
      return { label: '已安装', cls: 'ok' };
    case 'installing':
      return { label: '安装中', cls: 'busy' };
    default:
      return { label: '未安装', cls: 'idle' };
  }
}
