import { useRef, useState } from 'react';
import { allCategory, categoryCounts, categoryList, visibleTools } from './catalogue';
import { useFocusRescue } from './focusRescue';
import { LogPanel } from './LogPanel';
import { Onboarding } from './Onboarding';
import { ProviderSection, TestStep } from './ProviderSection';
import { Sidebar } from './Sidebar';
import { ToolDetail } from './ToolDetail';
import { ToolGrid } from './ToolGrid';
import { initialToolState } from './toolState';
import { useCatalogue } from './useCatalogue';
import { useInstallLinks } from './useInstallLinks';
import { useInstalls } from './useInstalls';
import { useOnboarding } from './useOnboarding';
import { useProviderConfigs } from './useProviderConfigs';
import { useSelection } from './useSelection';
import { useToolStates } from './useToolStates';

type View = 'grid' | 'detail';

/** The whole interface. It owns all of its state, through one hook per concern. */
export default function App() {
  const tools = useCatalogue();
  const [selectedId, setSelectedId] = useState<string | null>(null);
  const [view, setView] = useState<View>('grid');
  const [activeCategory, setActiveCategory] = useState(allCategory);
  const { showOnboarding, replayOnboarding, hideOnboarding } = useOnboarding();
  const toolStates = useToolStates();

  const selectedTool = selectedId === null ? undefined : tools.find((tool) => tool.id === selectedId);
  const currentToolState = (selectedId !== null ? toolStates.toolStates[selectedId] : undefined) ?? initialToolState();

  function openTool(id: string) {
    setSelectedId(id);
    setView('detail');
  }

  useInstallLinks(tools, openTool);
  const selection = useSelection(selectedId, selectedTool);
  const configs = useProviderConfigs(selection, selectedTool, toolStates.patchToolState);
  const installs = useInstalls({
    selection,
    tool: selectedTool,
    state: currentToolState,
    formValues: configs.formValues,
    toolStates,
  });

  // Focus that lost its element lands on the view now shown: the tool's name in the
  // detail view, or the card of the selected tool (else the heading) in the grid.
  const detailHeading = useRef<HTMLHeadingElement>(null);
  const gridHeading = useRef<HTMLHeadingElement>(null);
  const selectedCard = useRef<HTMLButtonElement>(null);
  useFocusRescue(() => (view === 'detail' ? detailHeading.current : (selectedCard.current ?? gridHeading.current)));

  return (
    <main className="shell">
      {showOnboarding && <Onboarding onDone={hideOnboarding} />}
      <Sidebar
        categories={categoryList(tools)}
        counts={categoryCounts(tools)}
        activeCategory={activeCategory}
        onCategory={(category) => {
          setActiveCategory(category);
          setView('grid');
        }}
        onReplay={replayOnboarding}
      />
      <section className="shell__main">
        {view === 'grid' ? (
          <ToolGrid
            activeCategory={activeCategory}
            tools={visibleTools(tools, activeCategory)}
            toolStates={toolStates.toolStates}
            onOpen={openTool}
            selectedId={selectedId}
            selectedCardRef={selectedCard}
            headingRef={gridHeading}
          />
        ) : selectedTool ? (
          <ToolDetail
            tool={selectedTool}
            state={currentToolState}
            activeCategory={activeCategory}
            onBack={() => setView('grid')}
            runInstall={() => void installs.runInstall()}
            headingRef={detailHeading}
          >
            <ProviderSection tool={selectedTool} state={currentToolState} configs={configs} />
            <TestStep state={currentToolState} runTest={configs.runTest} />
            <LogPanel
              toolId={selectedTool.id}
              lines={currentToolState.progress}
              logPath={installs.logPath}
              logCopied={installs.logCopied}
              logDeleted={installs.logDeleted}
              logToast={installs.logToast}
              copyLog={installs.copyLog}
              deleteLog={installs.deleteLog}
            />
          </ToolDetail>
        ) : null}
      </section>
    </main>
  );
}
