// An edit agents kept from the map's file (held in a version) goes with the map to the trash; the
// window is closed and the editor started again on the same folders. The close says where that edit
// is, and 파일 › 휴지통 › 되살리기 in the new editor hands it back to the map and saves it there.
// The agents are real `brellowmarsh mcp` servers; clicks are a user's, through the X server.
import { test } from "node:test";
import assert from "node:assert/strict";
import { existsSync, readFileSync, readdirSync, rmSync } from "node:fs";
import { join } from "node:path";
import { catchMessages, centreOf, clickThroughX, rowMenu, startEditor, until } from "./webdriver.mjs";
import { textsOf, ID as SHARED } from "./sharedMap.mjs";
import {
  button,
  clickWhenShown,
  flood,
  heldBackThenFull,
  holds,
  lockedWriter,
  openSharedOnSmallDisk,
  trashedVersionsOf,
  versionsOf,
} from "./heldEdits.mjs";

const HELD_BACK = "에이전트가 이 맵을 계속 바꾸고 있어 아직 저장하지 못했습니다";
const TRASHED_AT_CLOSE = `휴지통의 '${SHARED}' 맵에 저장하지 못한 내 편집은 버전에 남아 있습니다`;
const isRoot = process.getuid?.() === 0;

// Left for another map, then deleted with the disk full: its edit goes held in one version. Deleted
// while open with room again on the disk: the delete keeps it in a second held version, and the first
// one, before it, holds U1 too.
const DELETES = [
  ["left, then deleted", false],
  ["deleted while open, held again as it goes", true],
];

for (const [how, room] of DELETES)
  test(
    `after a restart, 되살리기 hands back the edit held in a version when the map went to the trash (${how}), and the close said where it was`,
    { skip: !isRoot && "mounting a small file system needs root" },
    async (t) => {
      const { editor, agent, sandbox, docs, filler, unmount } = await openSharedOnSmallDisk("4m");
      const path = join(docs, `${SHARED}.bmap`);
      let run = null;
      let again = null;
      let closed = false;
      try {
        await catchMessages(editor);
        run = await flood(editor, agent, undefined, 4);
        // U1 goes to the trash in its held version only.
        await heldBackThenFull(editor, docs, filler, "U1");
        await editor.waitFor(`return window.__told.some((t) => t.includes(${JSON.stringify(HELD_BACK)}));`, {
          message: "U1's save held back",
        });
        if (!room) {
          clickThroughX(await centreOf(editor, `document.querySelector('.map-row[data-map-id="다른"]')`));
          await editor.waitFor(`return window.__bmDocs.snapshot.openMap?.id === "다른";`, { timeout: 20000 });
        }
        // Kept under the id, then gone to the trash with the map.
        const heldU1 = () =>
          [...versionsOf(docs, SHARED).values(), ...trashedVersionsOf(docs, SHARED).values()].filter((t) =>
            holds(t, "U1"),
          ).length;
        if (room) {
          rmSync(filler);
          // Every try of the page's refused still, so that U1 goes to the trash in versions only.
          const writer = await lockedWriter(path, "c0");
          try {
            await rowMenu(editor, SHARED, "휴지통으로 이동");
            await until(() => !existsSync(path), "the map moved to the trash");
          } finally {
            await writer.stop();
          }
          await until(() => heldU1() >= 2, "U1 kept again as the map went", 20000);
        } else {
          await rowMenu(editor, SHARED, "휴지통으로 이동");
          await until(() => !existsSync(path), "the map moved to the trash");
        }
        await run.stop();
        const trashed = readdirSync(join(docs, ".휴지통")).filter((f) => f.endsWith(".bmap"));
        assert.equal(trashed.length, 1);
        const agentsLast = textsOf(readFileSync(join(docs, ".휴지통", trashed[0]), "utf8"));
        assert.ok(!agentsLast.includes("U1"), "U1 not in the file that went to the trash");
        assert.ok(
          [...trashedVersionsOf(docs, SHARED).values()].some((t) => holds(t, "U1")),
          "U1 in a version",
        );
        if (!room) rmSync(filler);

        // The close, by a click on ✕: what it says of the map in the trash.
        clickThroughX(await centreOf(editor, `document.querySelector(".win-btn.close")`));
        const closeSaid = await editor
          .waitFor(`return window.__told.find((t) => t.includes(${JSON.stringify(TRASHED_AT_CLOSE)}));`, {
            timeout: 10000,
            message: "the close's word on the map in the trash",
          })
          .catch(() => null);
        await editor.waitForEditorExit({ timeout: 20000 });
        await editor.close({ keep: true });
        closed = true;

        // Started again on the same folders: 파일 › 휴지통 › 되살리기.
        again = await startEditor({ sandbox });
        await again.settled();
        await catchMessages(again);
        await clickWhenShown(again, `document.querySelector(".rb-tab[data-tab='file']")`, "the 파일 tab");
        await clickWhenShown(again, button(".rb-btn", "휴지통"), "파일 › 휴지통");
        await clickWhenShown(again, button(".list-row button", "되살리기"), "the entry's 되살리기");
        await again.waitFor(`return window.__bmDocs.snapshot.openMap?.id === ${JSON.stringify(SHARED)};`, {
          timeout: 20000,
          message: "the map brought back and open",
        });
        const said = await again.waitFor(
          `return window.__told.find((t) => t.startsWith("맵을 되살렸습니다"));`,
          {
            timeout: 15000,
            message: "the restore's message",
          },
        );
        await again.settled().catch(() => undefined);
        const shown = await again.exec(`return JSON.stringify(window.__mm.getData());`);
        const file = () => textsOf(readFileSync(path, "utf8"));
        const saved = await until(
          () => file().includes("U1"),
          "U1 saved into the map brought back",
          20000,
        ).catch(() => false);
        t.diagnostic(JSON.stringify({ closeSaid, said, shownU1: shown.includes('"U1"'), saved: !!saved }));
        assert.ok(closeSaid, "the close named the map in the trash whose edit is in a version only");
        assert.equal(said, "맵을 되살렸습니다");
        assert.ok(shown.includes('"U1"'), "U1 on screen after 되살리기");
        assert.ok(saved, `U1 in the map's file (it holds ${file().length} topics)`);
        // Nothing of the agents' is lost: their last file is under the user's edit. The writer's text
        // of 처음, which the held version has older, is the user's side's in a conflict: the file that
        // held it was kept as a version before it was written over.
        for (const text of agentsLast) {
          const inAVersion = () => [...versionsOf(docs, SHARED).values()].some((v) => holds(v, text));
          assert.ok(file().includes(text) || (text.startsWith("바깥 ") && inAVersion()), `${text} kept`);
        }
        await again.waitFor(`return document.querySelector(".save-state")?.textContent.includes("저장됨");`, {
          timeout: 15000,
          message: "저장됨",
        });
      } finally {
        await run?.stop();
        await agent.close();
        await again?.close({ keep: true });
        if (!closed) await editor.close({ keep: true });
        unmount();
      }
    },
  );
