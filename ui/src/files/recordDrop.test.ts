import { describe, expect, it } from "vitest";
import { createToastCatalog } from "../toast/catalog";
import { decodeRecordBytes, MAX_DROPPED_BYTES, openDroppedRecord } from "./recordDrop";

const kif = "手合割：平手\n▲７六歩\n";

describe("a dropped record's bytes", () => {
  it.each<[string, Uint8Array]>([
    ["UTF-8", new TextEncoder().encode(kif)],
    ["UTF-8 with its mark", new Uint8Array([0xef, 0xbb, 0xbf, ...new TextEncoder().encode(kif)])],
    // "手合割：平手" in Shift_JIS, then "\n▲７六歩\n".
    [
      "Shift_JIS",
      new Uint8Array([
        0x8e, 0xe8, 0x8d, 0x87, 0x8a, 0x84, 0x81, 0x46, 0x95, 0xbd, 0x8e, 0xe8, 0x0a, 0x81, 0xa3, 0x82, 0x56, 0x98,
        0x5a, 0x95, 0xe0, 0x0a,
      ]),
    ],
    ["UTF-16LE", new Uint8Array([0xff, 0xfe, ...[...kif].flatMap((c) => [c.charCodeAt(0) & 0xff, c.charCodeAt(0) >> 8])])],
  ])("%s", (_, bytes) => {
    expect(decodeRecordBytes(bytes)).toBe(kif);
  });
});

function run(answer: { status: "ok"; data: unknown } | { status: "error"; error: unknown }) {
  const toasts: string[] = [];
  const imported: string[] = [];
  const deps = {
    importText: async (text: string) => {
      imported.push(text);
      return answer;
    },
    toasts: createToastCatalog((_kind, title, description) => void toasts.push(description ? `${title}: ${description}` : title)),
    log: { trace: () => undefined, debug: () => undefined, info: () => undefined, warn: () => undefined, error: () => undefined },
  };
  return { deps, toasts, imported };
}

const file = (name: string, bytes: Uint8Array, size = bytes.length) => ({
  name,
  size,
  arrayBuffer: async () => bytes.slice().buffer,
});

describe("opening a dropped record", () => {
  it("imports its text and names the file", async () => {
    const r = run({ status: "ok", data: "Kif" });
    await openDroppedRecord(file("対局.kif", new TextEncoder().encode(kif)), r.deps);
    expect(r.imported).toEqual([kif]);
    expect(r.toasts).toEqual(["対局.kif を開きました"]);
  });

  it("says why a text that is no record is refused", async () => {
    const r = run({ status: "error", error: { Paste: "UnsupportedFormat" } });
    await openDroppedRecord(file("notes.txt", new TextEncoder().encode("hello")), r.deps);
    expect(r.toasts).toHaveLength(1);
  });

  it("refuses a huge file without reading it", async () => {
    const r = run({ status: "ok", data: "Kif" });
    await openDroppedRecord(file("huge.kif", new Uint8Array(0), MAX_DROPPED_BYTES + 1), r.deps);
    expect(r.imported).toEqual([]);
    expect(r.toasts).toEqual(["棋譜ファイルの読み込みに失敗しました: huge.kif は大きすぎます（16 MB まで）"]);
  });
});
