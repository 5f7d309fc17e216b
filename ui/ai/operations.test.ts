import { beforeEach, describe, expect, it, vi } from "vitest";

const askAi = vi.fn(async (..._args: unknown[]) => "- a");
vi.mock("./askAi", () => ({ askAi, DEFAULT_MAX_TOKENS: 16000 }));
const ops = await import("./operations");
const { cleanOutline } = ops;

beforeEach(() => askAi.mockReset().mockResolvedValue("- a"));

describe("cleanOutline", () => {
  it.each([
    ["a markdown fence around the outline", "```markdown\n# 주제\n## 가지\n```", "# 주제\n## 가지"],
    ["a sentence before a bare fence", "다음은 맵입니다.\n```\n- 가\n- 나\n```\n", "- 가\n- 나"],
    ["an upper-case md fence with blanks and blank lines", "```MD  \n\n  - 가\n```", "- 가"],
    ["reasoning before the fence is removed first", "<think>```md\n생각</think>\n```md\n- 가\n```", "- 가"],
    ["every reasoning section goes", "<think>a</think>- 가<think>b</think>\n- 나", "- 가\n- 나"],
    ["a fence with another word does not count; the next does", "```python\nx = 1\n```md\n- 가\n```", "- 가"],
    ["no fence: trimmed only", "  # 주제\n- 가  \n", "# 주제\n- 가"],
  ])("%s", (_name, answer, outline) => {
    expect(cleanOutline(answer)).toBe(outline);
  });
});

const lastPrompt = () => (askAi.mock.calls.at(-1)![1] as { content: string }[])[0].content;
const lastOptions = () => askAi.mock.calls.at(-1)![2] as Record<string, unknown>;

describe("prompts", () => {
  it("generateMap with a blank topic asks for the material's main topic and quotes the material", async () => {
    await ops.generateMap("  ", "  자료 본문 ", 3);
    expect(lastPrompt()).toBe(
      "다음 주제로 마인드맵을 만들어 주세요. 깊이는 3단계 정도로 해 주세요.\n\n주제: (아래 자료의 핵심 주제)" +
        "\n\n아래 자료의 내용을 빠짐없이 구조화해 주세요. 자료에 없는 내용은 지어내지 마세요.\n<자료>\n자료 본문\n</자료>",
    );
    expect(lastOptions().effort).toBeUndefined();
  });

  it("restructureMap without an extra request leaves one empty line before the map", async () => {
    await ops.restructureMap("- 루트\n", " ");
    expect(lastPrompt()).toMatch(/기존 내용은 최대한 살립니다\.\n\n<현재 맵>\n- 루트\n\n<\/현재 맵>$/);
  });

  it("node actions quote the path, list the children or 없음, and use low effort", async () => {
    await ops.expandNode(["루트"], [], "- 루트");
    expect(lastPrompt()).toContain(
      '"루트" 노드의 하위 항목을 새로 제안해 주세요.\n이미 있는 하위 항목(없음)과',
    );
    expect(lastOptions().effort).toBe("low");
    await ops.nodeAction("shorten", ["가", "나", "다"], ["x", "y"], "- 가", { effort: "medium" });
    expect(lastPrompt().split("\n").slice(0, 2)).toEqual([
      '"가 > 나 > 다" 주제의 제목을 뜻은 그대로 두고 더 짧고 또렷하게 다듬은 후보 3개를 제안해 주세요. 각 후보는 15자 이내입니다.',
      "이미 있는 하위 항목(x, y)과 겹치지 않게 합니다.",
    ]);
    expect(lastOptions().effort).toBe("medium");
  });

  it("an answer that is empty after cleaning fails", async () => {
    askAi.mockResolvedValue("<think>음</think>```md\n```");
    await expect(ops.generateMap("주제", "", 2)).rejects.toThrow(
      "AI 응답이 비어 있습니다. 다시 시도해 주세요.",
    );
  });
});

describe("chat", () => {
  it("the last user message carries the context; an assistant-last conversation goes unchanged", async () => {
    askAi.mockResolvedValue("<think>x</think> 답 ");
    const answer = await ops.chat(
      [
        { role: "user", content: "전" },
        { role: "assistant", content: "응" },
        { role: "user", content: "질문" },
      ],
      "",
      "",
      {},
      "안내문",
    );
    expect(answer).toBe("답");
    const sent = askAi.mock.calls[0][1] as { content: string }[];
    expect(sent[0].content).toBe("전");
    expect(sent[2].content).toBe(
      "<앱 안내>\n안내문\n</앱 안내>\n<현재 맵>\n(빈 맵)\n</현재 맵>\n선택한 주제: (없음 · 중심 주제)\n\n질문",
    );
    expect(askAi.mock.calls[0][3]).toBe(8000);
    const tail = [{ role: "assistant" as const, content: "끝" }];
    await ops.chat(tail, "- m", "s");
    expect(askAi.mock.calls[1][1]).toEqual(tail);
  });
});

describe("testProvider", () => {
  it("forces the provider and keeps the first 60 characters of the answer", async () => {
    askAi.mockResolvedValue("가".repeat(100));
    const r = await ops.testProvider("ollama");
    expect(r.text).toBe("가".repeat(60));
    expect(Number.isInteger(r.ms)).toBe(true);
    expect(askAi.mock.calls[0].slice(2)).toEqual([{ force: "ollama", effort: "low" }, 200]);
  });
});
