import { useLayoutEffect, useRef } from 'react';
import { fallbackLogPath, logTailLines } from './install';
import type { ProgressLine } from './types';
import type { InstallLog } from './useInstalls';

export interface LogPanelProps extends InstallLog {
  toolId: string;
  /** Every line of the tool's last run; the panel shows the tail. */
  lines: ProgressLine[];
}

/** The lines of the tool's last install run, once there are any. */
export function LogPanel(props: LogPanelProps) {
  // Drawn anew for every run and every visit, so it opens again each time.
  return props.lines.length === 0 ? null : <ShownLog {...props} />;
}

function ShownLog({ toolId, lines, logPath, logCopied, logDeleted, logToast, copyLog, deleteLog }: LogPanelProps) {
  const folded = Math.max(0, lines.length - logTailLines);
  const tail = lines.slice(folded);
  const logRef = useRef<HTMLPreElement>(null);
  // The log keeps its newest line in view unless the user has scrolled up to read.
  const following = useRef(true);
  useLayoutEffect(() => {
    const log = logRef.current;
    if (log && following.current) log.scrollTop = log.scrollHeight;
  }, [lines]);
  function onScroll() {
    const log = logRef.current;
    if (log) following.current = log.scrollHeight - log.scrollTop - log.clientHeight < 8;
  }
  return (
    <details className="hub__progress" open>
      <summary>{`脚本输出（${lines.length} 行）`}</summary>
      <div className="hub__log-file">
        日志文件：<code>{logPath ? logPath : fallbackLogPath(toolId)}</code>
        {logDeleted && <span className="hub__log-hint">（已删除）</span>}
      </div>
      <div className="hub__log-tools">
        <button type="button" className="hub__link" onClick={copyLog}>
          📋 复制完整日志
        </button>
        <button
          type="button"
          className="hub__link hub__del"
          title="删除上面的日志文件"
          aria-label="删除日志文件"
          onClick={deleteLog}
        >
          {logDeleted ? '✅ 已删除' : '删除日志文件'}
        </button>
        {logToast !== null && <span className="hub__log-hint">{logToast}</span>}
        {logCopied && <span className="hub__ok">✅ 已复制</span>}
        {folded > 0 && <span className="hub__log-hint">{`仅显示最后 ${logTailLines} 行`}</span>}
      </div>
      <pre className="hub__log" ref={logRef} tabIndex={0} onScroll={onScroll}>
        {folded > 0 && (
          <div className="hub__line hub__line--info">{`↑ 前 ${folded} 行已折叠，点「复制完整日志」查看全部`}</div>
        )}
        {tail.map((line, i) => (
          <div key={folded + i} className={`hub__line hub__line--${line.level}`}>
            {line.text}
          </div>
        ))}
      </pre>
    </details>
  );
}
