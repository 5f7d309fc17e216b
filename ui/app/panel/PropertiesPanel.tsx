// The properties of one node as a small task card: title, priority, progress, due date, assignee,
// note, link (to an address or another map), picture, tags and a colour. Every write is one engine
// command, so it is undoable and reaches the autosave.
import { useEffect, useState, type ReactNode } from "react";
import type { MapSummary } from "../../bridge";
import { mapLink } from "../../documents/rules";
import type { MindMapNode } from "../../editor/engine";
import { readStored, writeStored } from "../frame/layoutPrefs";
import { StickerGlyph } from "../overlays/StickerPanel";
import { Icon } from "../ui/icons";
import { showToast } from "../ui/toast";
import { DueDateField } from "./DueDateField";
import { EditField } from "./EditField";
import {
  iconLevel,
  isMapLink,
  linkedMapId,
  normalizeLink,
  plainTitle,
  progressPie,
  tagsAfterEdit,
  tagsOf,
  userTagText,
  writeDueAndWho,
  type CommandRunner,
} from "./nodeProps";
import { OPEN_FIELD_EVENT } from "./sidePanel";

export const PROGRESS_CHOICES = [
  { level: 1, percent: 0, title: "시작 전 (0%)" },
  { level: 3, percent: 25, title: "25%" },
  { level: 5, percent: 50, title: "50%" },
  { level: 7, percent: 75, title: "75%" },
  { level: 8, percent: 100, title: "완료" },
];

type SectionId = "task" | "note" | "more";
type Sections = Record<SectionId, boolean>;
const DEFAULT_SECTIONS: Sections = { task: true, note: true, more: false };
const isSections = (v: unknown): v is Sections =>
  !!v && typeof v === "object" && !Array.isArray(v) && Object.values(v).every((x) => typeof x === "boolean");

export const LINK_REFUSED = "이 주소는 연결할 수 없습니다: http, https, mailto, tel 주소만 됩니다";

export interface PropertiesPanelProps {
  node: MindMapNode | null;
  /** Nothing is selected, so the root is shown. */
  rootFallback: boolean;
  run: CommandRunner;
  /** The live node with this uid, or null when it is gone. */
  findNode(uid: string): MindMapNode | null;
  /** The map theme's branch colours. */
  branchColors: readonly string[];
  mapList: readonly MapSummary[];
  openMapId: string | null;
  /** The node AI action "expand"; absent until the AI actions exist. */
  ai?: { expand(): void; busy: boolean };
}

export function ProgressPie({ percent }: { percent: number }) {
  return (
    <svg viewBox="0 0 20 20" width={20} height={20} aria-hidden="true" focusable="false">
      <circle cx={10} cy={10} r={8} fill="none" stroke="currentColor" strokeWidth={1.5} />
      {percent >= 100 ? (
        <circle cx={10} cy={10} r={5.5} fill="currentColor" />
      ) : percent > 0 ? (
        <path d={progressPie(percent)} fill="currentColor" />
      ) : null}
    </svg>
  );
}

function Section(props: {
  id: SectionId;
  title: string;
  open: boolean;
  toggle(id: SectionId): void;
  children: ReactNode;
}) {
  return (
    <section className="panel-sec" data-section={props.id}>
      <button
        type="button"
        className="panel-sec-head"
        aria-expanded={props.open}
        onClick={() => props.toggle(props.id)}
      >
        <Icon name={props.open ? "chevronDown" : "chevronRight"} size={16} />
        {props.title}
      </button>
      {props.open && <div className="panel-sec-body">{props.children}</div>}
    </section>
  );
}

function useSections(): [Sections, (id: SectionId, open?: boolean) => void] {
  const [sections, setSections] = useState<Sections>(() => ({
    ...DEFAULT_SECTIONS,
    ...readStored("bmap.panelsec", DEFAULT_SECTIONS, isSections),
  }));
  const set = (id: SectionId, open?: boolean) =>
    setSections((now) => {
      const next = { ...now, [id]: open ?? !now[id] };
      if (next[id] === now[id]) return now;
      writeStored("bmap.panelsec", next);
      return next;
    });
  useEffect(() => {
    const onField = (e: Event) => set((e as CustomEvent).detail === "tag" ? "more" : "note", true);
    window.addEventListener(OPEN_FIELD_EVENT, onField);
    return () => window.removeEventListener(OPEN_FIELD_EVENT, onField);
  }, []);
  return [sections, set];
}

const str = (v: unknown): string => (typeof v === "string" ? v : "");

export function PropertiesPanel(p: PropertiesPanelProps) {
  const [sections, toggle] = useSections();
  const node = p.node;
  if (!node) return null;
  const uid = node.uid;
  const data = node.getData() as Record<string, unknown>;
  const icons = Array.isArray(data.icon) ? (data.icon as string[]) : [];
  const stickers = icons.filter((i) => typeof i === "string" && i.startsWith("st_"));
  const due = str(data.bmapDue);
  const who = str(data.bmapWho);
  const hyperlink = str(data.hyperlink);
  const image = str(data.image);

  // Writes go to the node the edit began on, looked up again by its uid.
  const on = (write: (n: MindMapNode) => void) => () => {
    const n = p.findNode(uid);
    if (n) write(n);
  };
  const setIcon = (prefix: string, level: number) =>
    on((n) => {
      const rest = iconsOf(n).filter((i) => !i.startsWith(prefix));
      const current = iconLevel(iconsOf(n), prefix);
      p.run("SET_NODE_ICON", n, current === level ? rest : [prefix + level, ...rest]);
    })();
  const heading = node.isRoot ? "중심 주제" : `${node.ancestors().length}단계 주제`;
  const prio = iconLevel(icons, "priority_");
  const progress = iconLevel(icons, "progress_");
  const mapId = linkedMapId(hyperlink);

  return (
    <div className="props-panel" data-testid="props-panel">
      <div className="props-heading">
        {heading}
        {p.rootFallback && " · 선택한 주제가 없어 중심 주제를 보여 줍니다"}
      </div>
      <EditField
        key={`title-${uid}`}
        writes={{ uid, field: "text" }}
        className="props-title"
        multiline
        rows={1}
        enterLeaves
        placeholder="주제 제목"
        shown={plainTitle(data)}
        onCommit={(text) => {
          const t = text.trim();
          if (!t) return false;
          on((n) => {
            // The typed title is plain text: kept as rich text, "a<b>c" would be drawn as "ac".
            if (t !== plainTitle(n.getData() as Record<string, unknown>)) p.run("SET_NODE_TEXT", n, t, false);
          })();
        }}
      />
      <div className="props-children">
        <span>하위 주제 {node.nodeData.children?.length ?? 0}개</span>
        {stickers.map((s) => (
          <button
            key={s}
            type="button"
            className="props-sticker"
            title="눌러서 빼기"
            onClick={on((n) =>
              p.run(
                "SET_NODE_ICON",
                n,
                iconsOf(n).filter((i) => i !== s),
              ),
            )}
          >
            <StickerGlyph stickerKey={s.slice(3)} size={16} />
          </button>
        ))}
      </div>

      <Section id="task" title="작업" open={sections.task} toggle={toggle}>
        <div className="props-row">
          <label>우선순위</label>
          <div className="pick-row">
            {[1, 2, 3, 4, 5].map((n) => (
              <button
                key={n}
                type="button"
                className={"pick-chip prio-chip" + (prio === n ? " on" : "")}
                aria-pressed={prio === n}
                title={`우선순위 ${n}`}
                onClick={() => setIcon("priority_", n)}
              >
                {n}
              </button>
            ))}
          </div>
        </div>
        <div className="props-row">
          <label>진행률</label>
          <div className="pick-row">
            {PROGRESS_CHOICES.map((c) => (
              <button
                key={c.level}
                type="button"
                className={"progress-btn" + (progress === c.level ? " on" : "")}
                aria-pressed={progress === c.level}
                title={c.title}
                onClick={() => setIcon("progress_", c.level)}
              >
                <ProgressPie percent={c.percent} />
              </button>
            ))}
          </div>
        </div>
        <div className="props-row">
          <label htmlFor="props-due">마감일</label>
          <div className="props-due">
            {/* Written when left, like the other fields. */}
            <DueDateField
              key={`due-${uid}`}
              id="props-due"
              due={due}
              write={(text) =>
                on((n) => {
                  if (text !== str(n.getData("bmapDue")))
                    writeDueAndWho(p.run, n, text, str(n.getData("bmapWho")));
                })()
              }
            />
            {due && (
              <button
                type="button"
                className="btn small"
                onClick={on((n) => writeDueAndWho(p.run, n, "", str(n.getData("bmapWho"))))}
              >
                마감일 지우기
              </button>
            )}
          </div>
        </div>
        <div className="props-row">
          <label>담당자</label>
          <EditField
            key={`who-${uid}`}
            writes={{ uid, field: "bmapWho" }}
            field="who"
            placeholder="이름"
            label="담당자"
            enterLeaves
            shown={who}
            onCommit={(text) =>
              on((n) => {
                if (text.trim() !== str(n.getData("bmapWho")))
                  writeDueAndWho(p.run, n, str(n.getData("bmapDue")), text.trim());
              })()
            }
          />
        </div>
      </Section>

      <Section id="note" title="메모·링크" open={sections.note} toggle={toggle}>
        <EditField
          key={`note-${uid}`}
          writes={{ uid, field: "note" }}
          field="note"
          multiline
          rows={4}
          placeholder="자세한 설명을 적어 두세요"
          shown={str(data.note)}
          onCommit={(text) =>
            on((n) => {
              if (text !== str(n.getData("note"))) p.run("SET_NODE_NOTE", n, text);
            })()
          }
        />
        {image && (
          <div className="props-image">
            <img src={image} alt="" />
            <button type="button" className="btn small" onClick={on((n) => p.run("SET_NODE_IMAGE", n, null))}>
              그림 빼기
            </button>
          </div>
        )}
        <EditField
          key={`link-${uid}`}
          writes={{ uid, field: "hyperlink" }}
          field="link"
          label="링크"
          enterLeaves
          placeholder={isMapLink(hyperlink) ? "다른 맵에 연결됨" : "https://"}
          shown={isMapLink(hyperlink) ? "" : hyperlink}
          onCommit={(text, shownAtFocus) => {
            // Only a real edit writes: the field shows a map link as empty, and leaving it so must
            // keep that link.
            if (text.trim() === shownAtFocus.trim()) return;
            const link = normalizeLink(text);
            if (!link.ok) {
              showToast(LINK_REFUSED, "error");
              return false;
            }
            on((n) => {
              if (link.url !== str(n.getData("hyperlink"))) p.run("SET_NODE_HYPERLINK", n, link.url, "");
            })();
          }}
        />
        <select
          className="props-maplink"
          aria-label="다른 맵에 연결"
          value={mapId}
          onChange={(e) => {
            const id = e.target.value;
            const map = p.mapList.find((m) => m.id === id);
            on((n) =>
              id && map
                ? p.run("SET_NODE_HYPERLINK", n, mapLink(id), map.title)
                : p.run("SET_NODE_HYPERLINK", n, "", ""),
            )();
          }}
        >
          <option value="">다른 맵에 연결… (누르면 그 맵이 열림)</option>
          {p.mapList
            .filter((m) => m.id !== p.openMapId)
            .map((m) => (
              <option key={m.id} value={m.id}>
                {m.title}
              </option>
            ))}
        </select>
      </Section>

      <Section id="more" title="태그·색" open={sections.more} toggle={toggle}>
        <EditField
          key={`tag-${uid}`}
          writes={{ uid, field: "tag" }}
          field="tag"
          label="태그"
          enterLeaves
          placeholder="태그 (쉼표로 구분)"
          shown={userTagText(tagsOf(data))}
          onCommit={(text) =>
            on((n) =>
              p.run("SET_NODE_TAG", n, tagsAfterEdit(tagsOf(n.getData() as Record<string, unknown>), text)),
            )()
          }
        />
        <div className="props-row">
          <label>색</label>
          <div className="pick-row">
            {p.branchColors.slice(0, 6).map((c) => (
              <button
                key={c}
                type="button"
                className="swatch"
                title={c}
                style={{ background: c }}
                onClick={on((n) => {
                  p.run("SET_NODE_STYLE", n, "fillColor", c);
                  p.run("SET_NODE_STYLE", n, "color", "#FFFFFF");
                  p.run("SET_NODE_STYLE", n, "borderColor", c);
                })}
              />
            ))}
            <button
              type="button"
              className="icon-btn"
              title="기본 색으로"
              aria-label="기본 색으로"
              onClick={on((n) => p.run("REMOVE_CUSTOM_STYLES", n))}
            >
              <Icon name="eraser" size={16} />
            </button>
          </div>
        </div>
      </Section>

      {p.ai && (
        <div className="props-foot">
          <button type="button" className="btn ai" disabled={p.ai.busy} onClick={p.ai.expand}>
            <Icon name="sparkle" size={16} />
            {p.ai.busy ? "AI가 생각하는 중…" : "이 주제를 AI로 넓히기"}
          </button>
        </div>
      )}
    </div>
  );
}

function iconsOf(n: MindMapNode): string[] {
  const icon = n.getData("icon");
  return Array.isArray(icon) ? (icon as string[]) : [];
}
