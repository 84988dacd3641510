import { useReducer } from 'react';
import { toolStatesReducer, type Phase, type ToolState, type ToolStates } from './toolState';
import type { ProgressLine } from './types';

export interface ToolStatesControl {
  toolStates: ToolStates;
  patchToolState(id: string, patch: Partial<ToolState>): void;
  appendLines(id: string, lines: readonly ProgressLine[]): void;
  failRun(id: string, text: string, phase: Phase): void;
}

/** Every tool's state, in one reducer: the only way it changes. */
export function useToolStates(): ToolStatesControl {
  const [toolStates, change] = useReducer(toolStatesReducer, {});
  return {
    toolStates,
    patchToolState: (id, patch) => change({ kind: 'patch', id, patch }),
    appendLines: (id, lines) => change({ kind: 'lines', id, lines }),
    failRun: (id, text, phase) => change({ kind: 'failRun', id, text, phase }),
  };
}
