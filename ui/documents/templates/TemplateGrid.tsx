// The gallery: category tabs with counts, a search field and the cards. In its compact form (the
// welcome screen) it first shows a handful of outlined templates and a card that opens the rest.
import { useMemo, useState } from "react";
import { matchQuery } from "../../app/nav/navRules";
import { Icon } from "../../app/ui/icons";
import { builtinTemplates, templateCategories, type TemplateRecord } from "./builtinTemplates";
import { TemplatePreview } from "./TemplatePreview";

const CATEGORY_KEY = "bmap.tplcat";
export const COMPACT_CARDS = 7;

function readCategory(): string {
  try {
    const v: unknown = JSON.parse(localStorage.getItem(CATEGORY_KEY) ?? '"all"');
    return typeof v === "string" ? v : "all";
  } catch {
    return "all";
  }
}

function writeCategory(cat: string): void {
  try {
    localStorage.setItem(CATEGORY_KEY, JSON.stringify(cat));
  } catch {
    // The choice is only a convenience.
  }
}

export interface TemplateGridProps {
  onPick: (tpl: TemplateRecord) => void;
  compact?: boolean;
  userTemplates?: TemplateRecord[];
  onDeleteUser?: (tpl: TemplateRecord) => void;
}

export function TemplateGrid({
  onPick,
  compact = false,
  userTemplates = [],
  onDeleteUser,
}: TemplateGridProps) {
  const [stored, setStored] = useState(readCategory);
  const [search, setSearch] = useState("");
  const [expanded, setExpanded] = useState(false);

  const all = useMemo(() => [...userTemplates, ...builtinTemplates], [userTemplates]);
  const tabs = useMemo(
    () =>
      userTemplates.length
        ? [templateCategories[0], { id: "mine", label: "내 템플릿" }, ...templateCategories.slice(1)]
        : templateCategories,
    [userTemplates.length],
  );
  // A stored tab that is not shown (내 템플릿 with none left) acts as 전체 and stays stored.
  const cat = tabs.some((t) => t.id === stored) ? stored : "all";
  const searching = search.trim() !== "";
  const shown = all.filter((t) =>
    searching ? matchQuery(`${t.name} ${t.desc}`, search) : cat === "all" || t.cat === cat,
  );
  const shortList = compact && !expanded && !searching && cat === "all";
  const drawn = shortList ? shown.filter((t) => t.markdown).slice(0, COMPACT_CARDS) : shown;

  const choose = (id: string) => {
    setStored(id);
    writeCategory(id);
    setSearch("");
  };

  return (
    <div className={compact ? "tpl-gallery compact" : "tpl-gallery"}>
      <div className="tpl-bar">
        <div className="tpl-cats" role="tablist">
          {tabs.map((t) => {
            const count = t.id === "all" ? all.length : all.filter((x) => x.cat === t.id).length;
            const on = !searching && t.id === cat;
            return (
              <button
                key={t.id}
                type="button"
                role="tab"
                aria-selected={on}
                className={on ? "tpl-cat on" : "tpl-cat"}
                onClick={() => choose(t.id)}
              >
                {t.label}
                <span className="n">{count}</span>
              </button>
            );
          })}
        </div>
        <label className="w-search tpl-search">
          <Icon name="search" size={16} />
          <input
            type="search"
            placeholder="템플릿 검색"
            aria-label="템플릿 검색"
            spellCheck={false}
            value={search}
            onChange={(e) => setSearch(e.target.value)}
          />
        </label>
      </div>
      {drawn.length === 0 ? (
        <div className="tpl-empty">
          {searching ? `"${search}"에 맞는 템플릿이 없습니다` : "아직 없습니다"}
        </div>
      ) : (
        <div className="templates">
          {drawn.map((t) => (
            <div className="template-wrap" key={t.id}>
              <button type="button" className="template-card" title={t.desc} onClick={() => onPick(t)}>
                <TemplatePreview template={t} />
                <b>{t.name}</b>
                <small>{t.desc}</small>
              </button>
              {t.cat === "mine" && onDeleteUser && (
                <button
                  type="button"
                  className="tpl-del"
                  title="내 템플릿에서 지우기"
                  aria-label="내 템플릿에서 지우기"
                  onClick={() => onDeleteUser(t)}
                >
                  <Icon name="close" size={14} />
                </button>
              )}
            </div>
          ))}
          {shortList && shown.length > drawn.length && (
            <div className="template-wrap">
              <button type="button" className="template-card more" onClick={() => setExpanded(true)}>
                <span className="more-ic">
                  <Icon name="template" size={28} />
                </span>
                <b>{`템플릿 ${shown.length - drawn.length}개 더 보기`}</b>
                <small>회의·기획·학습·생활</small>
              </button>
            </div>
          )}
        </div>
      )}
    </div>
  );
}
