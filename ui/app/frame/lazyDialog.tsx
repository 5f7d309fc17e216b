// Dialogs and other large parts load on first use; while one loads nothing shows in its place.
import { lazy, Suspense, type ComponentProps, type ComponentType } from "react";

// `any` as in React's own lazy(): the props are checked where the dialog is used.
export function lazyDialog<C extends ComponentType<any>>(load: () => Promise<{ default: C }>) {
  const Lazy = lazy(load);
  return function LazyDialog(props: ComponentProps<C>) {
    return (
      <Suspense fallback={null}>
        <Lazy {...props} />
      </Suspense>
    );
  };
}
