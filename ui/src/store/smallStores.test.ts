import { describe, expect, it } from "vitest";
import { createCommentFlushRegistry } from "./editStores";
import { createModalStore, frontModal } from "./modalStore";
import { createUpdaterStore } from "./updaterStore";

describe("the small stores", () => {
  it("the modal layers: leaving one never open, entering twice, leaving out of order, ranks", () => {
    const store = createModalStore();
    const ids = () => store.getState().layers.map((layer) => layer.id);
    store.getState().leaveModal("a");
    store.getState().enterModal("a");
    store.getState().enterModal("a");
    store.getState().enterModal("b");
    store.getState().enterModal("c");
    store.getState().leaveModal("b");
    expect(ids()).toEqual(["a", "c"]);
    expect(store.getState().modalCount).toBe(2);
    // A higher rank stays in front of dialogs that open after it.
    store.getState().enterModal("end", 1);
    store.getState().enterModal("d");
    expect(ids()).toEqual(["a", "c", "d", "end"]);
    expect(frontModal(store.getState())).toBe("end");
    store.getState().leaveModal("end");
    expect(frontModal(store.getState())).toBe("d");
  });

  it("the update flow moves through its phases and resets", () => {
    const store = createUpdaterStore();
    const info = { version: "2.0.0", currentVersion: "1.0.0", notes: null };
    store.getState().startChecking();
    store.getState().setAvailable(info, { openDialog: false });
    expect(store.getState()).toMatchObject({ phase: "available", dialogOpen: false, info, progress: null });
    store.getState().startDownloading();
    store.getState().setProgress(42);
    expect(store.getState()).toMatchObject({ phase: "downloading", progress: 42 });
    store.getState().failDownload();
    expect(store.getState()).toMatchObject({ phase: "available", progress: null });
    store.getState().setAvailable(info);
    expect(store.getState().dialogOpen).toBe(true);
    store.getState().setInstalling();
    expect(store.getState()).toMatchObject({ phase: "installing", progress: 100 });
    store.getState().reset();
    expect(store.getState()).toMatchObject({ phase: "idle", dialogOpen: false, info: null, progress: null });
  });

  it("flushPendingComments waits for every registered flush, and a removed one is not run", async () => {
    const registry = createCommentFlushRegistry();
    const done: string[] = [];
    registry.register(async () => {
      await Promise.resolve();
      done.push("a");
    });
    const remove = registry.register(async () => void done.push("b"));
    remove();
    await registry.flushAll();
    expect(done).toEqual(["a"]);
  });
});
