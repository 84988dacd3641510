// Provider configurations: the shared form values, the saved configurations, and the
// apply, backup, restore and test operations of the selected tool.
import { useState } from 'react';
import { errorText, invoke } from './hostBridge';
import {
  appliedText,
  applyQuestion,
  deleteQuestion,
  failedTest,
  restoreQuestion,
  savePrompt,
  testArgs,
} from './provider';
import type { ToolState } from './toolState';
import type { BackupEntry, EnvMap, SavedConfig, TestResult, Tool } from './types';
import { useLoadFor } from './useLoadFor';
import { useIsNewSelection, type Selection } from './useSelection';

export interface ProviderConfigs {
  /** One map for all tools: every tool's form shows and edits it. */
  formValues: EnvMap;
  savedConfigs: SavedConfig[];
  currentConfigName: string;
  /** Password fields shown in clear, by field key, for all tools. */
  revealed: Record<string, boolean>;
  setField(key: string, value: string): void;
  toggleReveal(key: string): void;
  switchSavedConfig(name: string): Promise<void>;
  saveConfigAs(): Promise<void>;
  deleteSavedConfig(): Promise<void>;
  applyConfig(): Promise<void>;
  loadBackups(): Promise<void>;
  restoreFromBackup(path: string, name: string): Promise<void>;
  runTest(): Promise<void>;
}

/**
 * Every operation sends the values held when it was called and acts on `tool`, the tool
 * selected at that moment, also when another one is selected by the time the answer comes.
 */
export function useProviderConfigs(
  selection: Selection,
  tool: Tool | undefined,
  patchToolState: (id: string, patch: Partial<ToolState>) => void,
): ProviderConfigs {
  const [formValues, setFormValues] = useState<EnvMap>({});
  const [savedConfigs, setSavedConfigs] = useState<SavedConfig[]>([]);
  const [currentConfigName, setCurrentConfigName] = useState('');
  const [revealed, setRevealed] = useState<Record<string, boolean>>({});

  // A newly selected tool with a settings target starts from that file's values; the
  // chosen name empties at once, the answers replace the values and the list when they come.
  // Answers that come once another tool is selected are dropped: they would replace what
  // the user has typed into that tool's form since.
  if (useIsNewSelection(selection) && selection.tool?.config_write) setCurrentConfigName('');
  useLoadFor(selection, ({ tool: chosen }, ifCurrent) => {
    const write = chosen?.config_write;
    if (!write) return;
    invoke<EnvMap>('read_current_config', { target: write.target }).then(
      ifCurrent(setFormValues),
      (err: unknown) => console.error('read_current_config', err),
    );
    invoke<SavedConfig[]>('list_configs').then(ifCurrent(setSavedConfigs), (err: unknown) =>
      console.error('list_configs', err),
    );
  });

  async function reloadConfigs() {
    setSavedConfigs(await invoke<SavedConfig[]>('list_configs'));
  }

  async function loadBackupsOf(target: Tool | undefined) {
    if (!target?.config_write) return;
    try {
      const backups = await invoke<BackupEntry[]>('list_backups', { target: target.config_write.target });
      patchToolState(target.id, { backups, showBackups: true });
    } catch (err) {
      window.alert(`读备份失败: ${errorText(err)}`);
    }
  }

  return {
    formValues,
    savedConfigs,
    currentConfigName,
    revealed,

    setField(key, value) {
      setFormValues((values) => ({ ...values, [key]: value }));
    },

    toggleReveal(key) {
      setRevealed((flags) => ({ ...flags, [key]: !flags[key] }));
    },

    async switchSavedConfig(chosen) {
      // Edits to the configuration being left are kept under its name first.
      if (currentConfigName !== '' && currentConfigName !== chosen) {
        try {
          await invoke('save_config', { name: currentConfigName, env: formValues });
          await reloadConfigs();
        } catch (err) {
          console.warn('auto-save current config failed', err);
        }
      }
      setCurrentConfigName(chosen);
      const entry = chosen === '' ? undefined : savedConfigs.find((config) => config.name === chosen);
      if (entry) setFormValues({ ...entry.env });
    },

    async saveConfigAs() {
      const name = window.prompt(savePrompt, '');
      if (name === null || name === '') return;
      try {
        await invoke('save_config', { name, env: formValues });
        await reloadConfigs();
        setCurrentConfigName(name);
      } catch (err) {
        window.alert(`保存失败: ${errorText(err)}`);
      }
    },

    async deleteSavedConfig() {
      const name = currentConfigName;
      if (name === '' || !window.confirm(deleteQuestion(name))) return;
      try {
        await invoke('delete_config', { name });
        await reloadConfigs();
        setCurrentConfigName('');
      } catch (err) {
        window.alert(`删除失败: ${errorText(err)}`);
      }
    },

    async applyConfig() {
      const write = tool?.config_write;
      if (!tool || !write || !window.confirm(applyQuestion)) return;
      const { id } = tool;
      patchToolState(id, { busy: true, writeMsg: null });
      try {
        await invoke('write_config', { target: write.target, env: formValues, keepRecent: write.keep_recent });
        patchToolState(id, { writeMsg: appliedText, phase: 'configured' });
      } catch (err) {
        patchToolState(id, { writeMsg: `❌ 保存失败: ${errorText(err)}` });
      }
      patchToolState(id, { busy: false });
    },

    loadBackups: () => loadBackupsOf(tool),

    async restoreFromBackup(path, name) {
      const write = tool?.config_write;
      if (!tool || !write || !window.confirm(restoreQuestion(name))) return;
      patchToolState(tool.id, { busy: true });
      let restored = false;
      try {
        await invoke('restore_backup', { target: write.target, bakPath: path });
        restored = true;
      } catch (err) {
        window.alert(`恢复失败: ${errorText(err)}`);
      }
      if (restored) {
        window.alert('✅ 已恢复。');
        // The list now also holds the backup taken of the file just replaced.
        await loadBackupsOf(tool);
      }
      patchToolState(tool.id, { busy: false });
    },

    async runTest() {
      if (!tool) return;
      const { id } = tool;
      patchToolState(id, { busy: true, testRes: null });
      try {
        const testRes = await invoke<TestResult>('test_claude', testArgs(formValues));
        patchToolState(id, { testRes, phase: 'tested' });
      } catch (err) {
        patchToolState(id, { testRes: failedTest(errorText(err)) });
      }
      patchToolState(id, { busy: false });
    },
  };
}
