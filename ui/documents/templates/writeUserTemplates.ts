// Writing the user's templates back whole. A templates file the back end could not read whole is
// kept beside the first write over it; the user learns of it then, and only then, since the file is
// whole after that write.
import { showToast } from "../../app/ui/toast";
import { api } from "../../bridge";

export const damagedTemplatesMessage = (kept: string) =>
  `템플릿 파일을 다 읽지 못해 읽은 템플릿만 남겼습니다. 원래 파일은 같은 폴더에 ${kept} 이름으로 보관했습니다`;

/** Stores the list; rejects (having told nothing) when the write fails. */
export async function writeUserTemplates(list: unknown[]): Promise<void> {
  const kept = await api.setUserTemplates(list);
  if (typeof kept === "string" && kept) showToast(damagedTemplatesMessage(kept), "error");
}
