import type { CSSProperties } from 'react';
import { showsProvider, showsTestStep, testLines } from './provider';
import type { ToolState } from './toolState';
import type { FormField, Tool } from './types';
import type { ProviderConfigs } from './useProviderConfigs';

const selectStyle: CSSProperties = {
  flex: 1,
  // A long configuration name is cut with an ellipsis instead of widening the row past
  // the window; the select's tooltip shows it whole. WebKit counts the cut-off rest of the
  // name as overflow of the scrolling main area: paint containment keeps it in the select.
  minWidth: 0,
  textOverflow: 'ellipsis',
  contain: 'paint',
  background: 'var(--parchment)',
  border: '1px solid var(--hairline)',
  color: 'var(--ink)',
  borderRadius: 8,
  padding: '8px 10px',
  fontSize: 13,
  fontFamily: 'inherit',
};

interface FieldProps {
  field: FormField;
  value: string;
  revealed: boolean;
  setField: (key: string, value: string) => void;
  toggleReveal: (key: string) => void;
}

function Field({ field, value, revealed, setField, toggleReveal }: FieldProps) {
  const secret = field.kind === 'password';
  return (
    <label className="hub__field">
      <span>{field.required ? `${field.label} *` : field.label}</span>
      <div className="hub__input-wrap">
        <input
          type={secret && !revealed ? 'password' : 'text'}
          placeholder={field.placeholder}
          value={value}
          onChange={(e) => setField(field.key, e.target.value)}
        />
        {secret && (
          <button
            type="button"
            className="hub__eye"
            aria-label={revealed ? '隐藏' : '显示'}
            onClick={() => toggleReveal(field.key)}
          >
            {revealed ? '🙈' : '👁'}
          </button>
        )}
      </div>
    </label>
  );
}

type BackupsProps = { state: ToolState } & Pick<ProviderConfigs, 'loadBackups' | 'restoreFromBackup'>;

function Backups({ state, loadBackups, restoreFromBackup }: BackupsProps) {
  const { busy, backups, showBackups } = state;
  return (
    <div className="hub__backups" data-focus-home tabIndex={-1}>
      <button type="button" className="hub__link" disabled={busy} onClick={() => void loadBackups()}>
        查看 / 恢复备份
      </button>
      {showBackups &&
        (backups.length === 0 ? (
          <div className="hub__muted">无备份</div>
        ) : (
          backups.map((entry) => (
            <div key={entry.path} className="hub__bak">
              <div className="hub__bak-meta">
                <span className="hub__bak-summary">{entry.summary || '（无配置摘要）'}</span>
                <span className="hub__bak-name">{entry.name}</span>
              </div>
              <button
                type="button"
                className="hub__link"
                disabled={busy}
                onClick={() => void restoreFromBackup(entry.path, entry.name)}
              >
                恢复
              </button>
            </div>
          ))
        ))}
    </div>
  );
}

export interface ProviderSectionProps {
  tool: Tool;
  state: ToolState;
  /** The shared values and saved configurations it shows, with their operations. */
  configs: ProviderConfigs;
}

/** The provider form with its saved configurations, apply and backups, once the tool is installed. */
export function ProviderSection({ tool, state, configs }: ProviderSectionProps) {
  const { busy, writeMsg, phase } = state;
  const { formValues, savedConfigs, currentConfigName, revealed } = configs;
  if (!showsProvider(phase) || tool.form.length === 0) return null;
  return (
    <div className="hub__form" data-focus-home tabIndex={-1}>
      <h3>2. provider 配置（已预填当前值，可改可换）</h3>
      {savedConfigs.length > 0 && (
        <div className="hub__row" style={{ marginBottom: 14 }}>
          <select
            style={selectStyle}
            aria-label="已保存配置"
            title={currentConfigName || undefined}
            value={currentConfigName}
            onChange={(e) => void configs.switchSavedConfig(e.target.value)}
          >
            <option value="">（切换到已保存配置…）</option>
            {savedConfigs.map((config) => (
              <option key={config.name} value={config.name} title={config.name}>
                {config.name}
              </option>
            ))}
          </select>
          <button
            type="button"
            className="hub__link"
            disabled={busy || currentConfigName === ''}
            onClick={() => void configs.deleteSavedConfig()}
          >
            删除该配置
          </button>
        </div>
      )}
      {tool.form.map((field) => (
        <Field
          key={field.key}
          field={field}
          value={formValues[field.key] ?? ''}
          revealed={revealed[field.key] === true}
          setField={configs.setField}
          toggleReveal={configs.toggleReveal}
        />
      ))}
      <div className="hub__row">
        <button type="button" className="hub__btn" disabled={busy} onClick={() => void configs.applyConfig()}>
          3. 应用此配置
        </button>
        <button type="button" className="hub__link" disabled={busy} onClick={() => void configs.saveConfigAs()}>
          另存为配置
        </button>
      </div>
      {writeMsg !== null && <div className="hub__msg">{writeMsg}</div>}
      {showsTestStep(phase) && (
        <Backups state={state} loadBackups={configs.loadBackups} restoreFromBackup={configs.restoreFromBackup} />
      )}
    </div>
  );
}

/** The endpoint test: the CLI's version and one request to the provider, once a configuration is applied. */
export function TestStep({ state, runTest }: { state: ToolState; runTest: () => Promise<void> }) {
  const { busy, testRes, phase } = state;
  if (!showsTestStep(phase)) return null;
  return (
    <div className="hub__step" data-focus-home tabIndex={-1}>
      <button type="button" className="hub__btn" disabled={busy} onClick={() => void runTest()}>
        4. 测试（claude --version + API ping）
      </button>
      {testRes !== null && (
        <div className="hub__test">
          {testLines(testRes).map((line, i) => (
            <span key={i} className={line.ok ? 'hub__ok' : 'hub__err'}>
              {line.text}
            </span>
          ))}
        </div>
      )}
    </div>
  );
}
