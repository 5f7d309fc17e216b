// In-place text editing: an editable box laid over the node's text, in the node's font at the
// current zoom; its text becomes the node's text when editing ends.
import type { EventListener, EventName } from "../facade/events";
import type { MindMap } from "../facade/MindMap";
import type { MindMapNode } from "../node/MindMapNode";
import type { Renderer } from "../render/Renderer";
import { ERROR_TYPES } from "../utils/constants";
import { checkIsRichText, getTextFromHtml, htmlToTextByParagraphs } from "../utils/html";
import { getVisibleColorFromTheme, isTransparent, isWhite } from "../utils/values";

export const EDIT_CLASS = "mm-node-edit-wrap";

/** Marks the editor element while it only holds the keys for the selection (see `standBy`). */
export const KEY_SINK_ATTR = "data-key-sink";

/** Whether a key's target is the empty editor holding the keys for the selection, not a text field. */
export function isKeySink(target: EventTarget | null): boolean {
  return !!(target as Element | null)?.hasAttribute?.(KEY_SINK_ATTR);
}

/**
 * The look every editable text box of the map shares. Where runs of spaces collapse, the web view
 * keeps a typed space visible by inserting a no-break space (U+00A0) in its place, and the box would
 * hand that to the map; where spaces are kept as they are, a space typed is a space. A no-break space
 * that was in the text already is left as it is.
 */
export const TYPED_TEXT_STYLE = { whiteSpace: "pre-wrap" } as const;

/** Letters, digits and input-method keys open the editor when typed on the page. */
export function isOpeningKey(e: KeyboardEvent): boolean {
  const c = e.keyCode;
  return c === 229 || (c >= 65 && c <= 90) || (c >= 48 && c <= 57);
}

/** Plain text of copied nodes' clipboard text (the first record's text), or null when it is not one. */
export function copiedNodeText(text: string): string | null {
  try {
    const obj = JSON.parse(text) as { tavrolin?: boolean; data?: unknown };
    if (!obj || obj.tavrolin !== true) return null;
    const first = (Array.isArray(obj.data) ? obj.data[0] : obj.data) as
      { data?: { text?: unknown; richText?: boolean } } | undefined;
    if (!first?.data) return null;
    const t = String(first.data.text ?? "");
    if (first.data.richText === true) return htmlToTextByParagraphs(t);
    // A record not marked rich may still carry markup (written by an agent or another program):
    // what lands in the box is the text a reader sees, never tags.
    return checkIsRichText(t) ? getTextFromHtml(t) : t;
  } catch {
    return null;
  }
}

interface ShowArgs {
  node: MindMapNode;
  isInserting?: boolean;
  isFromKeyDown?: boolean;
  isFromScale?: boolean;
}

export class TextEdit {
  currentNode: MindMapNode | null = null;
  textEditNode: HTMLDivElement | null = null;
  showTextEdit = false;
  cacheEditingText = "";
  hasBodyMousedown = false;
  textNodePaddingX = 5;
  textNodePaddingY = 3;
  private mindMap: MindMap;
  private unbind: Array<() => void> = [];
  private liveTimer: ReturnType<typeof setTimeout> | null = null;
  /** The node's text before live rendering showed the typed text in it. */
  private liveOriginal: { data: Record<string, unknown>; text: unknown; richText: unknown } | null = null;
  private liveText = "";
  /** The typed text was taken out of the node's record; the next drawing shows it in the node again. */
  private typedAside = false;
  /** The node the editor last stood by over. */
  private standingOver: MindMapNode | undefined;
  /** The open editor's caret, last seen: where it goes back when a field (the find box) lets the keys go. */
  private caretLeft: Range | null = null;

  constructor(private renderer: Renderer) {
    this.mindMap = renderer.mindMap;
    this.mindMap.addEditNodeClass(EDIT_CLASS);
    this.bindEvent();
  }

  private on<K extends EventName>(event: K, fn: EventListener<K>): void {
    this.mindMap.on(event, fn);
    this.unbind.push(() => this.mindMap.off(event, fn));
  }

  private bindEvent(): void {
    const mm = this.mindMap;
    this.on(
      "node_dblclick",
      (node: MindMapNode, _e: unknown, isInserting?: boolean) =>
        void this.show({ node, isInserting: !!isInserting }),
    );
    const hide = () => this.hideEditTextBox();
    this.on("draw_click", hide);
    this.on("svg_mousedown", hide);
    this.on("expand_btn_click", hide);
    this.on("before_node_active", hide);
    this.on("body_mousedown", () => (this.hasBodyMousedown = true));
    this.on("body_click", () => {
      if (!this.hasBodyMousedown) return;
      this.hasBodyMousedown = false;
      if (mm.opt.isEndNodeTextEditOnClickOuter) hide();
    });
    this.on("mousewheel", () => {
      if (mm.opt.mousewheelAction === "move") hide();
    });
    this.on("scale", () => this.onScale());
    // Undo steps hold committed texts only: a snapshot taken while typing sees the text as it was.
    this.on("beforeAddHistory", () => {
      const orig = this.liveOriginal;
      if (!orig) return;
      orig.data.text = orig.text;
      orig.data.richText = orig.richText;
      queueMicrotask(() => {
        if (this.liveOriginal !== orig) return;
        orig.data.text = this.liveText;
        orig.data.richText = false;
      });
    });
    this.on("node_tree_render_end", () => {
      if (this.showTextEdit) this.afterRender();
    });
    this.on("after_update_config", (opt: { openRealtimeRenderOnNodeTextEdit: boolean }) => {
      if (this.textEditNode) this.applyLiveLook(opt.openRealtimeRenderOnNodeTextEdit);
    });
    this.on("node_text_edit_change", ({ node, text }: { node: MindMapNode; text: string }) => {
      if (!mm.opt.openRealtimeRenderOnNodeTextEdit) return;
      mm.scheduler.clearTimeout(this.liveTimer);
      this.liveTimer = mm.scheduler.setTimeout(() => {
        this.liveTimer = null;
        this.renderLive(node, text);
      }, 100);
    });
    const win = mm.el.ownerDocument.defaultView ?? window;
    const onKeydown = (e: KeyboardEvent) => this.onWindowKeydown(e);
    win.addEventListener("keydown", onKeydown);
    this.unbind.push(() => win.removeEventListener("keydown", onKeydown));
  }

  /** Typing on the page with one node selected opens its editor. */
  private onWindowKeydown(e: KeyboardEvent): void {
    const mm = this.mindMap;
    if (!mm.opt.enableAutoEnterTextEditWhenKeydown || mm.opt.readonly) return;
    if (e.target !== mm.el.ownerDocument.body && !isKeySink(e.target)) return;
    if (e.ctrlKey || e.metaKey || e.altKey || e.shiftKey || !isOpeningKey(e)) return;
    // Typing is one of the map's keys: it rests whenever its shortcuts do.
    const check = mm.opt.customCheckEnableShortcut;
    if (mm.keyCommand.isPause || (check && !check(e))) return;
    const list = this.renderer.activeNodeList;
    if (list.length !== 1 || this.showTextEdit) return;
    e.preventDefault();
    void this.show({ node: list[0], isFromKeyDown: true });
  }

  private hideFromKey = (): void => this.hideEditTextBox();

  isShowTextEdit(): boolean {
    return this.showTextEdit;
  }

  /** Whether the editor element stands by, empty and unseen, holding the keys for the selection. */
  isStandingBy(): boolean {
    return !!this.textEditNode && isKeySink(this.textEditNode);
  }

  /**
   * Gives the keys to the editor element, empty and unseen, over the selected node's text. An input
   * method serves only an editable element: with the keys on the page body, the first key of a
   * composition would arrive as a plain letter. Typing there opens the editor in place, so the
   * composition started in it goes on unbroken.
   */
  standBy(): void {
    if (this.showTextEdit || this.mindMap.opt.readonly) return;
    const el = (this.textEditNode ??= this.createEditor());
    const node = this.renderer.activeNodeList[0];
    // Already holding the keys over this node: nothing to measure again after every key.
    if (isKeySink(el) && el.ownerDocument.activeElement === el && this.standingOver === node) return;
    this.standingOver = node;
    const rect = node ? this.textRect(node) : { left: 0, top: 0, width: 0, height: 0 };
    if (!isKeySink(el)) el.replaceChildren();
    el.setAttribute(KEY_SINK_ATTR, "");
    // Unseen and of no size, it hides nothing and takes no pointer.
    Object.assign(el.style, {
      display: "block",
      opacity: "0",
      pointerEvents: "none",
      overflow: "hidden",
      width: "0",
      height: "0",
      minWidth: "0",
      minHeight: "0",
      padding: "0",
      left: `${Math.floor(rect.left)}px`,
      top: `${Math.floor(rect.top)}px`,
    });
    if (el.ownerDocument.activeElement === el) return;
    el.focus({ preventScroll: true });
    // Focus alone leaves no caret in an empty editable element, and without one the web view does
    // not turn the input method on for it.
    const sel = el.ownerDocument.getSelection();
    if (sel) {
      const range = el.ownerDocument.createRange();
      range.selectNodeContents(el);
      sel.removeAllRanges();
      sel.addRange(range);
    }
  }

  /** Hands the keys back to the page: the standing-by editor is emptied, hidden and left. */
  leaveStandBy(): void {
    const el = this.textEditNode;
    if (!el || !isKeySink(el)) return;
    this.endStandBy(el);
    el.replaceChildren();
    el.style.display = "none";
    if (el.ownerDocument.activeElement === el) el.blur();
    this.dropCaret(el);
  }

  /**
   * Takes the page's caret out of the hidden editor: the web view types into the caret's editable
   * element even while a button has the focus, and the letters would collect there unseen.
   */
  private dropCaret(el: HTMLElement): void {
    const sel = el.ownerDocument.getSelection();
    if (sel?.anchorNode && el.contains(sel.anchorNode)) sel.removeAllRanges();
  }

  /** The element stops standing by and can be seen again; its text and focus stay as they are. */
  private endStandBy(el: HTMLElement): void {
    el.removeAttribute(KEY_SINK_ATTR);
    Object.assign(el.style, {
      opacity: "",
      pointerEvents: "",
      overflow: "",
      width: "",
      height: "",
      padding: `${this.textNodePaddingY}px ${this.textNodePaddingX}px`,
    });
  }

  /** Gives the keys back to the open editor, whose caret goes back where it was. */
  takeKeysBack(): void {
    const el = this.textEditNode;
    if (!this.showTextEdit || !el || el.ownerDocument.activeElement === el) return;
    el.focus({ preventScroll: true });
  }

  getCurrentEditNode(): MindMapNode | null {
    return this.currentNode;
  }

  /** The text being edited: "<br>" as line feeds, then the text content. */
  getEditText(): string {
    return this.textEditNode ? getTextFromHtml(this.textEditNode.innerHTML) : "";
  }

  /** Opens the editor on a node; the engine counts as unsettled until it is open or refused. */
  show(args: ShowArgs): Promise<void> {
    return this.mindMap.scheduler.track(this.showNow(args));
  }

  private async showNow({
    node,
    isInserting = false,
    isFromKeyDown = false,
    isFromScale = false,
  }: ShowArgs): Promise<void> {
    const mm = this.mindMap;
    const opt = mm.opt;
    if (opt.readonly) return;
    if (opt.isUseCustomNodeContent && opt.customCreateNodeContent?.(node)) return;
    if (this.showTextEdit && this.currentNode && this.currentNode !== node) this.hideEditTextBox();
    if (opt.beforeTextEdit) {
      try {
        if (!(await opt.beforeTextEdit(node, isInserting))) return;
      } catch (error) {
        opt.errorHandler(ERROR_TYPES.BEFORE_TEXT_EDIT_ERROR, error);
        return;
      }
    }
    mm.view.bringIntoView(node);
    if (!isFromScale) {
      // The map's shortcuts are set aside while editing; only these two end the edit.
      mm.emit("before_show_text_edit");
      mm.keyCommand.addShortcut("Enter", this.hideFromKey);
      mm.keyCommand.addShortcut("Tab", this.hideFromKey);
    }
    this.currentNode = node;
    // A press made before the editor opened (on the menu item that opens it, say) is not a press
    // outside the editor: only a click after a press made while it is open ends the edit.
    if (!isFromScale) this.hasBodyMousedown = false;
    this.open(node, isInserting, isFromKeyDown, isFromScale);
  }

  /** Screen box of the node's text lines (the node's box when none is drawn). */
  private textRect(node: MindMapNode): { left: number; top: number; width: number; height: number } {
    const lines = node.group ? [...node.group.node.querySelectorAll(".mm-text-node-wrap")] : [];
    const rects = lines.map((l) => l.getBoundingClientRect()).filter((r) => r.width || r.height);
    if (!rects.length) {
      const el = node.group?.node.getBoundingClientRect();
      return el
        ? { left: el.left, top: el.top, width: el.width, height: el.height }
        : { left: 0, top: 0, width: 0, height: 0 };
    }
    const left = Math.min(...rects.map((r) => r.left));
    const top = Math.min(...rects.map((r) => r.top));
    const right = Math.max(...rects.map((r) => r.right));
    const bottom = Math.max(...rects.map((r) => r.bottom));
    return { left, top, width: right - left, height: bottom - top };
  }

  private setNodeTextVisible(node: MindMapNode, visible: boolean): void {
    node.group?.node.querySelectorAll<SVGElement>(".mm-text-node-wrap").forEach((t) => {
      t.style.visibility = visible ? "" : "hidden";
    });
  }

  private createEditor(): HTMLDivElement {
    const mm = this.mindMap;
    const el = mm.el.ownerDocument.createElement("div");
    el.className = EDIT_CLASS;
    el.setAttribute("contenteditable", "true");
    Object.assign(el.style, {
      ...TYPED_TEXT_STYLE,
      position: "fixed",
      boxSizing: "border-box",
      padding: `${this.textNodePaddingY}px ${this.textNodePaddingX}px`,
      margin: `-${this.textNodePaddingY}px 0 0 -${this.textNodePaddingX}px`,
      outline: "none",
      wordBreak: "break-all",
      lineBreak: "anywhere",
      display: "none",
    });
    this.applyLiveLook(mm.opt.openRealtimeRenderOnNodeTextEdit, el);
    // Inside the editor, keys and clicks are the editor's own.
    for (const type of ["keyup", "mousedown", "mouseup", "click", "dblclick"])
      el.addEventListener(type, (e) => e.stopPropagation());
    el.addEventListener("keydown", (e) => {
      // Typing stays in the box; combinations such as Control+z still reach the shortcuts. While
      // standing by, every key is the page's.
      if (isKeySink(el)) return;
      if (isOpeningKey(e) && !(e.ctrlKey || e.metaKey || e.altKey)) e.stopPropagation();
    });
    el.addEventListener("input", (e) => {
      // Text that reached the standing-by element without opening the editor (nothing it could
      // open on) is dropped: it would show up in the next edit.
      if (isKeySink(el)) {
        if (!(e as InputEvent).isComposing) el.replaceChildren();
        return;
      }
      this.emitChange();
    });
    el.addEventListener("compositionend", () => {
      if (isKeySink(el)) el.replaceChildren();
    });
    el.addEventListener("paste", (e) => this.onPaste(e));
    // The caret of an edit left for another field comes back with the focus. The web view puts it at
    // the start once the focus is given, so it is set again after that.
    const doc = el.ownerDocument;
    const onSelection = () => {
      const sel = doc.getSelection();
      if (this.showTextEdit && sel?.rangeCount && el.contains(sel.anchorNode))
        this.caretLeft = sel.getRangeAt(0).cloneRange();
    };
    doc.addEventListener("selectionchange", onSelection);
    this.unbind.push(() => doc.removeEventListener("selectionchange", onSelection));
    // Another element of the page taking the focus (a button pressed) takes the caret out of the box:
    // the web view would go on typing into it the keys that follow, meant for that element or for
    // what its click does (the close button's dialog). The caret comes back with the focus.
    el.addEventListener("blur", (e) => {
      const to = e.relatedTarget;
      if (!this.showTextEdit || !(to instanceof Node) || el.contains(to)) return;
      const sel = doc.getSelection();
      if (sel?.rangeCount && el.contains(sel.anchorNode)) this.caretLeft = sel.getRangeAt(0).cloneRange();
      this.dropCaret(el);
    });
    el.addEventListener("focus", () => {
      const range = this.caretLeft;
      if (!range) return;
      queueMicrotask(() => {
        const sel = el.ownerDocument.getSelection();
        if (!sel || !this.showTextEdit || el.ownerDocument.activeElement !== el) return;
        sel.removeAllRanges();
        sel.addRange(range);
      });
    });
    (mm.opt.customInnerElsAppendTo ?? mm.el.ownerDocument.body).appendChild(el);
    return el;
  }

  private applyLiveLook(live: boolean, el = this.textEditNode): void {
    if (!el) return;
    el.style.boxShadow = live ? "none" : "0 0 20px rgba(0,0,0,.5)";
    if (live) el.style.background = "transparent";
  }

  private emitChange(): void {
    if (!this.currentNode) return;
    this.mindMap.emit("node_text_edit_change", {
      node: this.currentNode,
      text: this.getEditText(),
      richText: false,
    });
  }

  private onPaste(e: ClipboardEvent): void {
    e.preventDefault();
    // A paste while standing by is the map's (pasted topics), never text in the hidden element.
    if (isKeySink(this.textEditNode)) return;
    const raw = e.clipboardData?.getData("text/plain") ?? "";
    const text = copiedNodeText(raw) ?? raw;
    this.insertPlainText(text);
    this.emitChange();
  }

  /** Inserts text at the caret as text nodes, its lines separated by line breaks. */
  private insertPlainText(text: string): void {
    const el = this.textEditNode;
    if (!el) return;
    const doc = el.ownerDocument;
    const frag = doc.createDocumentFragment();
    text.split(/\r\n|\n|\r/).forEach((line, i) => {
      if (i) frag.appendChild(doc.createElement("br"));
      frag.appendChild(doc.createTextNode(line));
    });
    const sel = doc.getSelection();
    if (sel && sel.rangeCount && el.contains(sel.anchorNode)) {
      const range = sel.getRangeAt(0);
      range.deleteContents();
      const last = frag.lastChild;
      range.insertNode(frag);
      if (last) {
        range.setStartAfter(last);
        range.collapse(true);
        sel.removeAllRanges();
        sel.addRange(range);
      }
    } else el.appendChild(frag);
  }

  private open(node: MindMapNode, isInserting: boolean, isFromKeyDown: boolean, isFromScale = false): void {
    const mm = this.mindMap;
    const opt = mm.opt;
    const el = (this.textEditNode ??= this.createEditor());
    // Opened by typing into the standing-by element: what was typed there, a composition under way
    // included, is the start of the text, and the element keeps its focus and caret.
    const inPlace = isFromKeyDown && isKeySink(el) && el.ownerDocument.activeElement === el;
    if (isKeySink(el)) this.endStandBy(el);
    const live = opt.openRealtimeRenderOnNodeTextEdit;
    if (live) this.setNodeTextVisible(node, true);
    const rect = this.textRect(node);
    if (live) this.setNodeTextVisible(node, false);
    const z = mm.view.scale;
    const font = node.style.font();
    const f = font.size;
    // Only a rich text is read as HTML; a plain text is edited as it is, "<" and all.
    const raw = String(node.getData("text") ?? "");
    const text =
      this.cacheEditingText || (node.getData("richText") === true ? htmlToTextByParagraphs(raw) : raw);
    const lines = text.split("\n");
    Object.assign(el.style, {
      fontFamily: font.family,
      fontSize: `${f * z}px`,
      fontWeight: font.weight,
      fontStyle: font.style,
      textDecoration: String(node.getStyle("textDecoration") || "none"),
      color: String(node.getStyle("color")),
      zIndex: String(opt.nodeTextEditZIndex),
    });
    if (!live) el.style.background = this.editorBackground(node);
    if (!inPlace) el.replaceChildren();
    if (!inPlace && !(isFromKeyDown && opt.autoEmptyTextWhenKeydownEnterEdit)) {
      lines.forEach((line, i) => {
        if (i) el.appendChild(el.ownerDocument.createElement("br"));
        el.appendChild(el.ownerDocument.createTextNode(line));
      });
    }
    this.place(rect, 0);
    el.style.maxWidth = `${opt.textAutoWrapWidth * z}px`;
    el.style.display = "block";
    const multi = node.content?.text.isMultiLine ?? lines.length > 1;
    el.style.lineHeight = multi ? "1.2" : "normal";
    el.style.transform = multi ? `translateY(${0.1 * f * z}px)` : "none";
    this.showTextEdit = true;
    this.cacheEditingText = "";
    this.caretLeft = null;
    if (inPlace) return;
    el.focus();
    // Reopened at a new scale, the box goes on with the text typed so far: selected, the next key
    // would replace it.
    const selectAll = !isFromScale && (isInserting || (opt.selectTextOnEnterEditText && !isFromKeyDown));
    const sel = el.ownerDocument.getSelection();
    if (sel) {
      const range = el.ownerDocument.createRange();
      range.selectNodeContents(el);
      if (!selectAll) range.collapse(false);
      sel.removeAllRanges();
      sel.addRange(range);
    }
  }

  private place(
    rect: { left: number; top: number; width: number; height: number },
    extraHeight: number,
  ): void {
    const el = this.textEditNode;
    if (!el) return;
    el.style.minWidth = `${rect.width + 10}px`;
    el.style.minHeight = `${rect.height + extraHeight}px`;
    el.style.left = `${Math.floor(rect.left)}px`;
    el.style.top = `${Math.floor(rect.top)}px`;
  }

  private editorBackground(node: MindMapNode): string {
    if (node.getStyle("gradientStyle"))
      return `linear-gradient(to right, ${node.getStyle("startColor")}, ${node.getStyle("endColor")})`;
    const fill = String(node.getStyle("fillColor") ?? "");
    if (!isTransparent(fill)) return fill;
    // White text on a see-through node stays readable on a colour the theme shows.
    const visible = isWhite(String(node.getStyle("color") ?? ""))
      ? getVisibleColorFromTheme(this.mindMap.themeConfig)
      : undefined;
    return visible ?? "#fff";
  }

  /** Live rendering: the node follows the typed text, and the box follows the node. */
  private renderLive(node: MindMapNode, text: string): void {
    if (!this.showTextEdit || this.currentNode !== node) return;
    const data = node.nodeData.data;
    this.liveOriginal ??= { data, text: data.text, richText: data.richText };
    this.liveText = text;
    data.text = text;
    data.richText = false;
    node.reRender();
    this.mindMap.render();
  }

  private afterRender(): void {
    const node = this.currentNode;
    if (!node) return;
    // The node may have been drawn anew: it is looked up again and its text kept hidden.
    const live = this.renderer.findNodeByUid(node.uid) ?? node;
    this.currentNode = live;
    // A node growing with its text past the container's edge takes the view along.
    this.mindMap.view.bringIntoView(live);
    const isLive = this.mindMap.opt.openRealtimeRenderOnNodeTextEdit;
    // The tree was replaced under the editor: the record that showed the typed text is gone.
    if (this.liveOriginal && this.liveOriginal.data !== live.nodeData.data) this.setTypedTextAside();
    if (this.typedAside) {
      this.typedAside = false;
      if (isLive) this.renderLive(live, this.getEditText());
    }
    if (isLive) this.setNodeTextVisible(live, true);
    const rect = this.textRect(live);
    if (isLive) this.setNodeTextVisible(live, false);
    this.place(rect, 6);
  }

  /**
   * Puts the node's committed text back into its record, so that the map read now (to be merged with
   * an outside change and put back while the editor stays open) holds no uncommitted text. The typed
   * text stays in the editor and is shown in the node again after the next drawing.
   */
  setTypedTextAside(): void {
    const orig = this.liveOriginal;
    if (!orig) return;
    this.mindMap.scheduler.clearTimeout(this.liveTimer);
    this.liveTimer = null;
    orig.data.text = orig.text;
    orig.data.richText = orig.richText;
    this.liveOriginal = null;
    this.typedAside = true;
  }

  /**
   * The node's record shows the text typed so far now rather than after the live drawing's pause: a
   * save or a version asked for while typing takes what the box shows. The box stays open.
   */
  takeTypedText(): void {
    const node = this.currentNode;
    if (!this.showTextEdit || !node || !this.mindMap.opt.openRealtimeRenderOnNodeTextEdit) return;
    this.mindMap.scheduler.clearTimeout(this.liveTimer);
    this.liveTimer = null;
    this.renderLive(node, this.getEditText());
  }

  /** Zooming reopens the box at the new scale with the text typed so far. */
  private onScale(): void {
    const node = this.currentNode;
    if (!this.showTextEdit || !node) return;
    this.cacheEditingText = this.getEditText();
    this.showTextEdit = false;
    void this.show({ node, isFromScale: true });
  }

  /** Commits the edited text (there is no cancel). */
  hideEditTextBox(): void {
    if (!this.showTextEdit) return;
    const node = this.currentNode;
    const el = this.textEditNode!;
    const text = this.getEditText();
    this.mindMap.scheduler.clearTimeout(this.liveTimer);
    this.liveTimer = null;
    // The next keys go to the page, where the map's shortcuts listen.
    if (el.ownerDocument.activeElement === el) el.blur();
    this.dropCaret(el);
    this.caretLeft = null;
    el.replaceChildren();
    Object.assign(el.style, {
      display: "none",
      fontFamily: "inherit",
      fontSize: "inherit",
      fontWeight: "normal",
      transform: "none",
    });
    this.showTextEdit = false;
    this.currentNode = null;
    // The record shows the typed text only while it is drawn live: it holds the committed text again
    // before the commit, so that a step the commit records first (a tree just taken in, its step still
    // waiting) holds what was in the map, and the typed text is the commit's own step and change.
    const orig = this.liveOriginal;
    if (orig) {
      orig.data.text = orig.text;
      orig.data.richText = orig.richText;
    }
    this.liveOriginal = null;
    this.typedAside = false;
    if (!node) return;
    this.setNodeTextVisible(node, true);
    // Edited text is plain text: any earlier rich text is replaced by what was typed.
    this.mindMap.execCommand("SET_NODE_TEXT", node, text, false);
    this.mindMap.render();
    this.mindMap.emit("hide_text_edit", el, [...this.renderer.activeNodeList], node);
  }

  destroy(): void {
    this.hideEditTextBox();
    for (const off of this.unbind) off();
    this.unbind = [];
    this.textEditNode?.remove();
    this.textEditNode = null;
  }
}
