// Performance marks of the opened map on screen: "bm-map-drawn" when the engine has drawn it and
// "bm-map-painted" once a frame with it has been produced. The window benchmark reads them.

export function markMapDrawn(): void {
  if (typeof performance === "undefined" || typeof requestAnimationFrame === "undefined") return;
  performance.clearMarks("bm-map-drawn");
  performance.clearMarks("bm-map-painted");
  performance.mark("bm-map-drawn");
  // The second frame callback runs once the first frame with the map has been produced.
  requestAnimationFrame(() => requestAnimationFrame(() => performance.mark("bm-map-painted")));
}
