import { describe, expect, it } from "vitest";
import { resizer } from "./resizeOffThread";
import type { ResizeAnswer, ResizeAsk } from "./resizeWorker";

class FakeWorker {
  asked: ResizeAsk[] = [];
  private handlers = new Map<string, ((event: { data?: ResizeAnswer }) => void)[]>();
  postMessage(message: ResizeAsk) {
    this.asked.push(message);
  }
  addEventListener(type: string, handler: (event: { data?: ResizeAnswer }) => void) {
    this.handlers.set(type, [...(this.handlers.get(type) ?? []), handler]);
  }
  fire(type: string, data?: ResizeAnswer) {
    for (const handler of this.handlers.get(type) ?? []) handler({ data });
  }
}

const size = { width: 300, height: 320, fullWidth: 3026, fullHeight: 3178 };

describe("the board picture resized in a worker", () => {
  it("settles each ask with its own answer, in whatever order they come, from one worker", async () => {
    let starts = 0;
    const worker = new FakeWorker();
    const resize = resizer(() => (starts++, worker as never));
    const small = resize("http://page/board.png", size);
    const large = resize("http://page/board.png", { ...size, width: 600, height: 640 });
    expect(starts).toBe(1);
    expect(worker.asked.map(({ url, width }) => [url, width])).toEqual([
      ["http://page/board.png", 300],
      ["http://page/board.png", 600],
    ]);
    const [first, second] = worker.asked;
    const picture = new Blob(["png"]);
    worker.fire("message", { id: second!.id, blob: null });
    worker.fire("message", { id: first!.id, blob: picture });
    await expect(small).resolves.toBe(picture);
    // A picture the worker could not make is tried on the page (whose address it may reach).
    await expect(large).resolves.toBeUndefined();
  });

  it("sends the page's own way what a worker cannot take", async () => {
    const none = resizer(() => null);
    await expect(none("http://page/board.png", size)).resolves.toBeUndefined();
    const throwing = resizer(() => {
      throw new Error("no module workers here");
    });
    await expect(throwing("http://page/board.png", size)).resolves.toBeUndefined();
    // A worker whose script did not load: what waited and what comes after.
    const worker = new FakeWorker();
    const resize = resizer(() => worker as never);
    const waiting = resize("http://page/board.png", size);
    worker.fire("error");
    await expect(waiting).resolves.toBeUndefined();
    await expect(resize("http://page/board.png", size)).resolves.toBeUndefined();
    expect(worker.asked).toHaveLength(1);
  });
});
