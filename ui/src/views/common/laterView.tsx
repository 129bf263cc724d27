import { type ComponentType, lazy, Suspense, useState } from "react";

// A view the page's start does not show (a closed dialog, another session's panel), kept out of
// the start's bundle so that its code is neither evaluated nor rendered before the first frame.
// It is fetched when first wanted, or earlier by `preload` once the page is idle, and stays mounted
// from its first opening on, so that it closes, and opens again, as the eager view did.
export type LaterView<P extends object> = ComponentType<P> & { preload(): Promise<unknown> };

export function laterView<P extends object>(
  load: () => Promise<ComponentType<P>>,
  useWanted: (props: P) => boolean = () => true,
): LaterView<P> {
  const View = lazy(() => load().then((view) => ({ default: view })));
  function Later(props: P) {
    const wanted = useWanted(props);
    const [opened, setOpened] = useState(wanted);
    if (wanted && !opened) setOpened(true);
    if (!opened) return null;
    return (
      <Suspense fallback={null}>
        <View {...props} />
      </Suspense>
    );
  }
  return Object.assign(Later, { preload: load });
}
