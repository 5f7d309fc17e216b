// The engine's own shortcuts, registered in the order the engine's parts are created: history,
// text editor, renderer, view. Matching shortcuts run in this order.
import type { ArglessCommandName } from "../facade/commands";
import type { MindMap } from "../facade/MindMap";
import { toggleSelectedExpand } from "../command/nodeDataCommands";

export function registerEngineShortcuts(mm: MindMap): void {
  const k = mm.keyCommand;
  const r = mm.renderer;
  const run = (name: ArglessCommandName) => () => mm.execCommand(name);
  k.addShortcut("Control+z", run("BACK"));
  // Ctrl+Shift+Z is the usual redo on Linux desktops, Ctrl+Y on Windows: both redo.
  k.addShortcut("Control+y|Control+Shift+z", run("FORWARD"));
  k.addShortcut("F2", () => {
    const node = r.activeNodeList[0];
    if (node) mm.emit("node_dblclick", node, null, false);
  });
  k.addShortcut("Tab", run("INSERT_CHILD_NODE"));
  k.addShortcut("Insert", run("INSERT_CHILD_NODE"));
  k.addShortcut("Enter", run("INSERT_NODE"));
  k.addShortcut("Shift+Tab", run("INSERT_PARENT_NODE"));
  k.addShortcut("Control+g", run("ADD_GENERALIZATION"));
  k.addShortcut("/", () => toggleSelectedExpand(r));
  k.addShortcut("Del|Backspace", run("REMOVE_NODE"));
  k.addShortcut("Shift+Backspace", run("REMOVE_CURRENT_NODE"));
  k.addShortcut("Control+a", run("SELECT_ALL"));
  k.addShortcut("Control+l", run("RESET_LAYOUT"));
  k.addShortcut("Control+Up", run("UP_NODE"));
  k.addShortcut("Control+Down", run("DOWN_NODE"));
  k.addShortcut("Control+c", () => r.copy());
  k.addShortcut("Control+x", () => r.cut());
  k.addShortcut("Control+v", () => void r.paste());
  k.addShortcut("Control+Enter", () => r.setRootNodeCenter());
  k.addShortcut("Control+=", () => mm.view.enlarge());
  k.addShortcut("Control+-", () => mm.view.narrow());
  k.addShortcut("Control+i", () => mm.view.fit());
  // While a text editor is open only its own temporary shortcuts exist.
  mm.on("before_show_text_edit", () => k.save());
  mm.on("hide_text_edit", () => k.restore());
}
