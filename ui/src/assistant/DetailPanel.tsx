// The right-hand detail panel of the main window. It shows the view last published as
// "render:view" (by the assistant's tools or by a screen), closes on "render:dismiss" or its
// close button, opens a checklist item's form on "item:selected", and notes a review section
// marked complete ("section:complete").
import { useEffect, useState } from 'react';
import { invoke } from '../bridge';
import { ErrorBoundary } from '../frame/ErrorBoundary';
import { DISMISS_VIEW, eventBus, ITEM_SELECTED, RENDER_VIEW, SECTION_COMPLETE } from '../frame/eventBus';
import { AlertCard, viewComponents } from './viewCards';
import { isRecord, readViewDescription, text, type ViewComponent, type ViewDescription } from './viewDescription';
import { ViewTitleContext } from './viewTitle';
import './DetailPanel.css';

function ViewPart({ component }: { component: ViewComponent }) {
  const Render = viewComponents[component.type];
  if (!Render) return <AlertCard props={{ severity: 'error', message: `Unknown component: ${component.type}` }} />;
  return (
    <ErrorBoundary
      fallback={<AlertCard props={{ severity: 'error', message: `${component.type} could not be shown` }} />}
    >
      <Render props={component.props} />
    </ErrorBoundary>
  );
}

// The form view of a checklist item whose text names a document type; null when none does.
async function checklistItemView(item: string): Promise<ViewDescription | null> {
  const match = await invoke('document_type_for_checklist_item', { text: item });
  if (!isRecord(match) || !isRecord(match.schema)) return null;
  const schema = match.schema;
  // The form card carries the type's name as its own heading; the view adds no second one.
  return {
    layout: 'stack',
    components: [
      {
        type: 'FormCard',
        props: {
          title: text(schema.name),
          description: text(schema.description),
          fields: schema.fields,
          data: {},
          dataKey: text(match.dataKey),
          schemaId: text(match.schemaId),
        },
      },
    ],
  };
}

export function DetailPanel() {
  const [view, setView] = useState<ViewDescription | null>(null);
  const [sequence, setSequence] = useState(0);
  const [completed, setCompleted] = useState<string | null>(null);

  useEffect(() => {
    const show = (next: ViewDescription | null) => {
      if (!next) return;
      setView(next);
      setSequence((value) => value + 1);
    };
    const stops = [
      eventBus.on(RENDER_VIEW, (payload) => show(readViewDescription(payload))),
      eventBus.on(DISMISS_VIEW, () => setView(null)),
      eventBus.on(ITEM_SELECTED, (payload) => {
        if (typeof payload !== 'string') return;
        checklistItemView(payload)
          .then((next) => {
            if (!next) return;
            show(next);
            eventBus.emit(RENDER_VIEW, next);
          })
          .catch(() => undefined);
      }),
      eventBus.on(SECTION_COMPLETE, (payload) => {
        if (typeof payload === 'string' && payload) setCompleted(payload);
      }),
    ];
    return () => stops.forEach((stop) => stop());
  }, []);

  if (!view && !completed) return null;

  const close = () => {
    setView(null);
    setCompleted(null);
    eventBus.emit(DISMISS_VIEW);
  };

  return (
    <aside className="detail-panel" aria-label="Detail">
      <header>
        <h2>Detail</h2>
        <button type="button" className="icon" aria-label="Close detail panel" onClick={close}>
          ✕
        </button>
      </header>
      {completed && <AlertCard props={{ severity: 'success', message: `Section “${completed}” marked complete` }} />}
      {view && (
        <div key={sequence} className="detail-view">
          {view.title && <h3 className="detail-title">{view.title}</h3>}
          <ViewTitleContext.Provider value={view.title ?? ''}>
            <div className={`view-layout ${view.layout}`}>
              {view.components.map((component, index) => (
                <ViewPart key={component.key ?? `${component.type}-${index}`} component={component} />
              ))}
            </div>
          </ViewTitleContext.Provider>
        </div>
      )}
    </aside>
  );
}
