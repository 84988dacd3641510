// Records as the backend answers them (snake case fields).

export interface FormField {
  key: string;
  label: string;
  kind: string;
  required: boolean;
  placeholder: string;
}

export interface ConfigWrite {
  target: string;
  keep_recent: number;
}

export interface Tool {
  id: string;
  name: string;
  icon: string;
  category: string;
  desc: string;
  platform: string;
  install_script: string | null;
  post_install_hint: string | null;
  detect_command: string | null;
  form: FormField[];
  config_write: ConfigWrite | null;
  guide_ref: string | null;
}

export type EnvMap = Record<string, string>;

export type ProgressLevel = 'step' | 'ok' | 'warn' | 'err' | 'info';

export interface ProgressLine {
  level: ProgressLevel;
  text: string;
}

export interface TestResult {
  version_ok: boolean;
  version: string;
  ping_ok: boolean;
  ping_status: number;
  error: string | null;
}

export interface BackupEntry {
  name: string;
  path: string;
  ts: number;
  summary: string;
}

export interface SavedConfig {
  name: string;
  env: EnvMap;
}
