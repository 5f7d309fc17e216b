// The home tab: undo, topics, clipboard, task marks and editing.
import { selectedNodes, setIconLevel, toggleSticker } from "../../editor/commandHelpers";
import { FlyoutItem } from "../ui/Menu";
import { action, clipboard, hover, keysFor, onSelection, run } from "./bind";
import { StickerMenu } from "./StickerMenu";
import type { EditingSurfaces } from "./surfaces";
import { useHostState } from "../useHostState";
import { RibbonButton, RibbonGroup, RibbonMenu } from "./widgets";

export const PROGRESS_STEPS = [
  { level: 1, label: "시작 전", color: "#9CA3AF" },
  { level: 3, label: "25%", color: "#F3A712" },
  { level: 5, label: "50%", color: "#2E86AB" },
  { level: 7, label: "75%", color: "#7B4B94" },
  { level: 8, label: "완료", color: "#4C9F70" },
  { level: 0, label: "지우기", color: "transparent" },
];

export function PriorityMenu({ s }: { s: EditingSurfaces }) {
  return (
    <RibbonMenu id="prio" icon="flag" label="우선순위" title={hover(s, "우선순위", "prio1")}>
      <div className="rb-chips">
        {[1, 2, 3, 4, 5].map((n) => (
          <button
            key={n}
            type="button"
            className={`rb-chip prio-${n}`}
            title={hover(s, `우선순위 ${n}`, `prio${n}`)}
            aria-label={hover(s, `우선순위 ${n}`, `prio${n}`)}
            onClick={() => setIconLevel(s.ctx, "priority_", n)}
          >
            {n}
          </button>
        ))}
      </div>
      <FlyoutItem
        icon="close"
        label="우선순위 지우기"
        keys={keysFor(s, "prio0")}
        onSelect={() => setIconLevel(s.ctx, "priority_", 0)}
      />
    </RibbonMenu>
  );
}

export function ProgressMenu({ s }: { s: EditingSurfaces }) {
  return (
    <RibbonMenu id="progress" icon="progress" label="진행률">
      {PROGRESS_STEPS.map((step, i) => (
        <FlyoutItem
          key={step.level}
          label={step.label}
          dot={step.color}
          keys={i < 5 ? keysFor(s, `prog${i + 1}`) : undefined}
          onSelect={() => setIconLevel(s.ctx, "progress_", step.level)}
        />
      ))}
    </RibbonMenu>
  );
}

/** Delete waits for a selection: of the tab, only this button follows the selection. */
function DeleteButton({ s }: { s: EditingSurfaces }) {
  useHostState((d) => d.selectionCount > 0);
  const bound = run(s, "REMOVE_NODE");
  return (
    <RibbonButton
      icon="delete"
      label="삭제"
      title={hover(s, "삭제", "delete")}
      {...bound}
      disabled={bound.disabled || selectedNodes(s.ctx).length === 0}
    />
  );
}

export function HomeTab({ s }: { s: EditingSurfaces }) {
  return (
    <>
      <RibbonGroup label="되돌리기">
        <RibbonButton
          icon="undo"
          label="실행 취소"
          title={hover(s, "실행 취소", "undo")}
          {...run(s, "BACK")}
        />
        <RibbonButton
          icon="redo"
          label="다시 실행"
          title={hover(s, "다시 실행", "redo")}
          {...run(s, "FORWARD")}
        />
      </RibbonGroup>
      <RibbonGroup label="주제">
        <RibbonButton
          icon="child"
          label="하위 주제"
          title={hover(s, "하위 주제 추가", "child")}
          {...onSelection(s, "INSERT_CHILD_NODE")}
        />
        <RibbonButton
          icon="sibling"
          label="같은 단계"
          title={hover(s, "같은 단계 주제 추가", "sibling")}
          {...onSelection(s, "INSERT_NODE")}
        />
        <RibbonButton
          icon="up"
          label="위로"
          title={hover(s, "위로 이동", "moveUp")}
          {...onSelection(s, "UP_NODE")}
        />
        <RibbonButton
          icon="down"
          label="아래로"
          title={hover(s, "아래로 이동", "moveDown")}
          {...onSelection(s, "DOWN_NODE")}
        />
      </RibbonGroup>
      <RibbonGroup label="클립보드">
        <RibbonButton
          icon="cut"
          label="잘라내기"
          title={hover(s, "잘라내기", "cut")}
          {...onSelection(s, "CUT_NODE")}
        />
        <RibbonButton icon="copy" label="복사" title={hover(s, "복사", "copy")} {...clipboard(s, "copy")} />
        <RibbonButton
          icon="paste"
          label="붙여넣기"
          title={hover(s, "붙여넣기 · 여러 줄은 주제로 나눔", "paste")}
          {...clipboard(s, "paste")}
        />
        <RibbonButton
          icon="style"
          label="서식 복사"
          title={hover(s, "서식 복사", "copyStyle")}
          {...action(s, "copyStyle")}
        />
      </RibbonGroup>
      <RibbonGroup label="작업">
        <PriorityMenu s={s} />
        <ProgressMenu s={s} />
        <StickerMenu s={s} onPick={(key) => toggleSticker(s.ctx, key)} />
      </RibbonGroup>
      <RibbonGroup label="편집">
        <RibbonButton icon="note" label="메모" title={hover(s, "메모", "note")} {...action(s, "note")} />
        <DeleteButton s={s} />
        <RibbonButton
          icon="search"
          label="찾기"
          title={hover(s, "맵에서 찾기", "find")}
          {...action(s, "find")}
        />
        <RibbonButton
          icon="sync"
          label="바꾸기"
          title={hover(s, "찾아 바꾸기", "replace")}
          {...action(s, "replace")}
        />
      </RibbonGroup>
    </>
  );
}
