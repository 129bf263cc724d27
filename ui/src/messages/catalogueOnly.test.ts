import { describe, expect, it } from "vitest";

// Every text the user reads comes from the message catalogue: a Japanese word written straight into
// a view would escape the one place where the wording is kept and checked. Allowed outside it: the
// catalogue itself (this folder and the toasts' catalog.ts), the generated bindings, the record's
// own words (views/kifu/nodeLabel.ts), and tests with their fixtures and benchmarks.

type Fs = {
  readFileSync(path: string | URL, encoding: "utf8"): string;
  readdirSync(path: string | URL, options: { recursive: true }): string[];
};
const fs = (await import("node:fs" as string)) as Fs;
const source = new URL("../", import.meta.url);

const allowed = [
  /^messages\//,
  /^generated\//,
  /^toast\/catalog\.ts$/,
  /^views\/kifu\/nodeLabel\.ts$/,
  /\.(test|bench)\.tsx?$/,
  /(^|\/)test[A-Z]\w*\.ts$/,
];

// Kana, kanji and the full-width forms.
const japanese = /[\u3040-\u30ff\u3400-\u9fff\uff00-\uffef]/;

// The file's text with its comments blanked (line breaks kept, so lines keep their numbers);
// string and template literals and JSX text stay as they are.
function withoutComments(text: string): string {
  let out = "";
  let i = 0;
  while (i < text.length) {
    const here = text[i]!;
    const next = text[i + 1];
    if (here === "/" && next === "/") {
      while (i < text.length && text[i] !== "\n") i++;
    } else if (here === "/" && next === "*") {
      const end = text.indexOf("*/", i + 2);
      const stop = end < 0 ? text.length : end + 2;
      out += text.slice(i, stop).replace(/[^\n]/g, "");
      i = stop;
    } else if (here === '"' || here === "'" || here === "`") {
      let j = i + 1;
      while (j < text.length && text[j] !== here) j += text[j] === "\\" ? 2 : 1;
      out += text.slice(i, j + 1);
      i = j + 1;
    } else {
      out += here;
      i++;
    }
  }
  return out;
}

// "file:line: text" for each line of code that holds Japanese.
function japaneseInCode(file: string, text: string): string[] {
  return withoutComments(text)
    .split("\n")
    .flatMap((line, index) => (japanese.test(line) ? [`${file}:${index + 1}: ${line.trim()}`] : []));
}

describe("the message catalogue", () => {
  it("finds Japanese in strings, templates and JSX text, never in comments", () => {
    const file = [
      "// 先手の番",
      'const a = "後手";',
      "/* 棋譜",
      "   情報 */ const b = `${a}キャンセル`;",
      "const c = <span>対局</span>;",
      "const d = 'it\\'s'; // 解析",
      'const url = "http://x"; const e = 1;',
    ].join("\n");
    expect(japaneseInCode("x.tsx", file)).toEqual([
      'x.tsx:2: const a = "後手";',
      "x.tsx:4: const b = `${a}キャンセル`;",
      "x.tsx:5: const c = <span>対局</span>;",
    ]);
  });

  it("holds every Japanese text of the interface", () => {
    const files = fs
      .readdirSync(source, { recursive: true })
      .map((file) => file.replaceAll("\\", "/"))
      .filter((file) => /\.tsx?$/.test(file) && !allowed.some((pattern) => pattern.test(file)));
    expect(files.length).toBeGreaterThan(100);
    const found = files.flatMap((file) => japaneseInCode(file, fs.readFileSync(new URL(file, source), "utf8")));
    expect(found).toEqual([]);
  });
});
