// The status bar as the application shows it: the open map's node count, layout and selection read
// from the document host here, so an edit or an undo renders this bar and not the page around it.
import { layoutLabelOf, selectionOfHost } from "../openMapView";
import { useHostState } from "../useHostState";
import { StatusBar, type StatusBarProps, type StatusMap } from "./StatusBar";

export interface MapStatusBarProps extends Omit<StatusBarProps, "map" | "selection"> {
  /** The open map's controls; null until the editor exists. */
  map: Omit<StatusMap, "nodeCount" | "layoutLabel"> | null;
}

export function MapStatusBar({ map, ...rest }: MapStatusBarProps) {
  const hasMap = useHostState((d) => d.openMap !== null);
  const nodeCount = useHostState((d) => d.nodeCount);
  const layout = useHostState((d) => d.layout);
  const selectionCount = useHostState((d) => d.selectionCount);
  const selectionText = useHostState((d) => d.selectionText);
  return (
    <StatusBar
      {...rest}
      map={hasMap && map ? { ...map, nodeCount, layoutLabel: layoutLabelOf(layout) } : null}
      selection={selectionOfHost({ selectionCount, selectionText })}
    />
  );
}
