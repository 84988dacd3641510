import { useEffect, useRef, useState } from 'react';
import { allCategory, categoryCounts, categoryList, visibleTools } from './catalogue';
import { currentLinksQuery, installLinkTargets } from './deepLinks';
import { errorText, invoke, isDesktopHost, listen, listenDeepLinks, type StopListening } from './hostBridge';
import { useFocusRescue } from './focusRescue';
import { detectionLine, installEnv, markMs, toastMs } from './install';
import { Onboarding } from './Onboarding';
import { providerOperations } from './providerOperations';
import { Sidebar } from './Sidebar';
import { ToolDetail } from './ToolDetail';
import { ToolGrid } from './ToolGrid';
import {
  initialToolState,
  isOnboarded,
  lineBatcher,
  patchedStates,
  withLine,
  withLines,
  type Phase,
  type ToolState,
  type ToolStates,
} from './toolState';
import type { EnvMap, ProgressLine, SavedConfig, Tool } from './types';

type View = 'grid' | 'detail';

interface SelectionLoad {
  id: string | null;
  tool: Tool | undefined;
}

export default function App() {
  const [tools, setTools] = useState<Tool[]>([]);
  const [selectedId, setSelectedId] = useState<string | null>(null);
  const [view, setView] = useState<View>('grid');
  const [activeCategory, setActiveCategory] = useState(allCategory);
  const [showOnboarding, setShowOnboarding] = useState(() => !isOnboarded());
  const [toolStates, setToolStates] = useState<ToolStates>({});
  const [formValues, setFormValues] = useState<EnvMap>({});
  const [savedConfigs, setSavedConfigs] = useState<SavedConfig[]>([]);
  const [currentConfigName, setCurrentConfigName] = useState('');
  const [revealed, setRevealed] = useState<Record<string, boolean>>({});
  const [logCopied, setLogCopied] = useState(false);
  const [logDeleted, setLogDeleted] = useState(false);
  const [logToast, setLogToast] = useState<string | null>(null);
  const [logPath, setLogPath] = useState<string | null>(null);
  // The tool of the latest install link, until the catalogue can tell whether it exists.
  const [linkRequest, setLinkRequest] = useState<{ id: string } | null>(null);

  const selectedTool = selectedId === null ? undefined : tools.find((tool) => tool.id === selectedId);
  const currentToolState = (selectedId !== null ? toolStates[selectedId] : undefined) ?? initialToolState();
  const categories = categoryList(tools);
  const shownTools = visibleTools(tools, activeCategory);

  // A new selection resets the log marks at once and starts its loads; choosing
  // the same tool again, or the catalogue arriving later, starts nothing.
  if (linkRequest !== null && tools.length > 0) {
    setLinkRequest(null);
    if (tools.some((tool) => tool.id === linkRequest.id)) {
      setSelectedId(linkRequest.id);
      setView('detail');
    }
  }

  const [selectionLoad, setSelectionLoad] = useState<SelectionLoad>({ id: null, tool: undefined });
  if (selectionLoad.id !== selectedId) {
    setSelectionLoad({ id: selectedId, tool: selectedTool });
    setLogDeleted(false);
    setLogToast(null);
    if (!selectedTool) setLogPath(null);
    else if (selectedTool.config_write) setCurrentConfigName('');
  }

  const catalogueAsked = useRef(false);
  useEffect(() => {
    // Once per page, also under StrictMode's second effect run.
    if (catalogueAsked.current) return;
    catalogueAsked.current = true;
    // Outside the host the catalogue stays empty and nothing is called.
    if (!isDesktopHost()) return;
    invoke<Tool[]>('list_tools').then(setTools, (err: unknown) => console.error('list_tools', err));
  }, []);

  useEffect(() => {
    const tool = selectionLoad.tool;
    if (!tool) return;
    invoke<string | null>('install_log_path', { tool: tool.id }).then(
      (path) => setLogPath(typeof path === 'string' ? path : null),
      () => setLogPath(null),
    );
    if (tool.config_write) {
      invoke<EnvMap>('read_current_config', { target: tool.config_write.target }).then(setFormValues, (err: unknown) =>
        console.error('read_current_config', err),
      );
      invoke<SavedConfig[]>('list_configs').then(setSavedConfigs, (err: unknown) => console.error('list_configs', err));
    }
  }, [selectionLoad]);

  useEffect(() => {
    if (!isDesktopHost()) return;
    let stop: StopListening | null = null;
    let unmounted = false;
    const openLinks = (links: unknown) => {
      for (const id of installLinkTargets(links)) setLinkRequest({ id });
    };
    listenDeepLinks(openLinks).then(
      (stopListening) => {
        if (unmounted) return stopListening();
        stop = stopListening;
        // A link the application was started with was published before this page existed.
        invoke<unknown>(currentLinksQuery).then(openLinks, (err: unknown) => console.warn('deep-link current', err));
      },
      (err: unknown) => console.warn('deep-link listen', err),
    );
    return () => {
      unmounted = true;
      stop?.();
    };
  }, []);

  function patchToolState(id: string, patch: Partial<ToolState>) {
    setToolStates((states) => patchedStates(states, id, patch));
  }

  /** Ends a run that produced no exit code: the reason becomes the last log line. */
  function failRun(id: string, text: string, phase: Phase) {
    setToolStates((states) =>
      patchedStates(withLine(states, id, { level: 'err', text }), id, { exitCode: -1, busy: false, phase }),
    );
  }

  function openTool(id: string) {
    setSelectedId(id);
    setView('detail');
  }

  async function runInstall() {
    const tool = selectedTool;
    if (!tool) return;
    const { id, name } = tool;
    const values = formValues;
    // A failed run hands the tool back in the phase it had, so the button offers a retry.
    const before = currentToolState.phase;
    const retryPhase: Phase = before === 'installing' ? 'idle' : before;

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

    // One functional append per delivered batch, computed from the latest states.
    const lines = lineBatcher((batch) => setToolStates((states) => withLines(states, id, batch)));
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
      const code = await invoke<number>('install_tool', { id, env: installEnv(values, tool.form) });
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
    const text = currentToolState.progress.map((line) => line.text).join('\n');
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
    const tool = selectedTool;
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

  const providerOps = providerOperations({
    tool: selectedTool,
    formValues,
    savedConfigs,
    currentConfigName,
    setFormValues,
    setSavedConfigs,
    setCurrentConfigName,
    setRevealed,
    patchToolState,
  });

  // Focus that lost its element lands on the view now shown: the tool's name in the
  // detail view, or the card of the selected tool (else the heading) in the grid.
  useFocusRescue(() => {
    const main = document.querySelector('.shell__main');
    if (view === 'detail') return main?.querySelector<HTMLElement>('.hub__card-head h2') ?? null;
    const cards = main ? [...main.querySelectorAll<HTMLElement>('.tcard')] : [];
    const card = cards.find((c) => c.dataset.tool === selectedId);
    return card ?? main?.querySelector<HTMLElement>('.shell__head h1') ?? null;
  });

  return (
    <main className="shell">
      {showOnboarding && <Onboarding onDone={() => setShowOnboarding(false)} />}
      <Sidebar
        categories={categories}
        counts={categoryCounts(tools)}
        activeCategory={activeCategory}
        onCategory={(category) => {
          setActiveCategory(category);
          setView('grid');
        }}
        onReplay={() => setShowOnboarding(true)}
      />
      <section className="shell__main">
        {view === 'grid' ? (
          <ToolGrid activeCategory={activeCategory} tools={shownTools} toolStates={toolStates} onOpen={openTool} />
        ) : selectedTool ? (
          <ToolDetail
            tool={selectedTool}
            state={currentToolState}
            activeCategory={activeCategory}
            onBack={() => setView('grid')}
            onInstall={() => void runInstall()}
            logPath={logPath}
            logCopied={logCopied}
            logDeleted={logDeleted}
            logToast={logToast}
            onCopyLog={copyLog}
            onDeleteLog={deleteLog}
            provider={{ formValues, savedConfigs, currentConfigName, revealed, ops: providerOps }}
          />
        ) : null}
      </section>
    </main>
  );
}
