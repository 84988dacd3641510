// The provider section's operations. They work on App's state through the values and
// setters App hands in at each render, so every call sends the values it was called with.
import type { Dispatch, SetStateAction } from 'react';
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

export interface ProviderContext {
  /** The tool selected when the operation is called. */
  tool: Tool | undefined;
  formValues: EnvMap;
  savedConfigs: SavedConfig[];
  currentConfigName: string;
  setFormValues: Dispatch<SetStateAction<EnvMap>>;
  setSavedConfigs: Dispatch<SetStateAction<SavedConfig[]>>;
  setCurrentConfigName: Dispatch<SetStateAction<string>>;
  setRevealed: Dispatch<SetStateAction<Record<string, boolean>>>;
  patchToolState: (id: string, patch: Partial<ToolState>) => void;
}

export interface ProviderOperations {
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

export function providerOperations(ctx: ProviderContext): ProviderOperations {
  const { tool, formValues, savedConfigs, currentConfigName, patchToolState } = ctx;

  async function reloadConfigs() {
    ctx.setSavedConfigs(await invoke<SavedConfig[]>('list_configs'));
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
    setField(key, value) {
      ctx.setFormValues((values) => ({ ...values, [key]: value }));
    },

    toggleReveal(key) {
      ctx.setRevealed((flags) => ({ ...flags, [key]: !flags[key] }));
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
      ctx.setCurrentConfigName(chosen);
      const entry = chosen === '' ? undefined : savedConfigs.find((config) => config.name === chosen);
      if (entry) ctx.setFormValues({ ...entry.env });
    },

    async saveConfigAs() {
      const name = window.prompt(savePrompt, '');
      if (name === null || name === '') return;
      try {
        await invoke('save_config', { name, env: formValues });
        await reloadConfigs();
        ctx.setCurrentConfigName(name);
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
        ctx.setCurrentConfigName('');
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
