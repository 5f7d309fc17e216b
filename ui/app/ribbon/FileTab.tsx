// The file tab: new maps, exports and printing, versions, templates, trash and folders.
import { FlyoutItem } from "../ui/Menu";
import { action, hover, surface } from "./bind";
import { asItem } from "./InsertTab";
import type { EditingSurfaces, ExportFormat } from "./surfaces";
import { RibbonButton, RibbonGroup, RibbonMenu } from "./widgets";

const MORE_FORMATS: Array<{ label: string; format: ExportFormat }> = [
  { label: "SVG 벡터 이미지", format: "svg" },
  { label: "마크다운 (.md)", format: "md" },
  { label: "XMind (.xmind)", format: "xmind" },
  { label: "브렐로마시 파일 (.bmap)", format: "json" },
];

export function FileTab({ s, hasMap }: { s: EditingSurfaces; hasMap: boolean }) {
  const exportAs = (format: ExportFormat) => surface(s.exportMap && (() => s.exportMap!(format)));
  const settings = s.openSettings;
  return (
    <>
      <RibbonGroup label="새로 만들기">
        <RibbonButton
          icon="docAdd"
          label="새 맵"
          title={hover(s, "빈 맵", "newMap")}
          {...action(s, "newMap")}
        />
        <RibbonButton
          icon="template"
          label="템플릿"
          title={hover(s, "템플릿으로 새 맵", "templates")}
          {...action(s, "templates")}
        />
        <RibbonButton
          icon="import"
          label="가져오기"
          title={hasMap ? "Markdown·XMind·텍스트·브렐로마시 파일 가져오기" : "Markdown·XMind·텍스트 가져오기"}
          {...surface(s.importFile)}
        />
      </RibbonGroup>
      {hasMap && (
        <RibbonGroup label="내보내기">
          <RibbonButton icon="image" label="PNG" title="PNG 이미지로 내보내기" {...exportAs("png")} />
          <RibbonButton icon="pdf" label="PDF" title="PDF로 내보내기" {...exportAs("pdf")} />
          <RibbonButton
            icon="word"
            label="Word"
            title="Word 문서(.docx)로 내보내기 · 제목·목록 구조 유지"
            {...exportAs("docx")}
          />
          <RibbonButton
            icon="globe"
            label="HTML"
            title="HTML 한 파일로 내보내기 · 받는 사람은 설치 없이 브라우저로 보기(확대·이동·목록), 브렐로마시에서 다시 가져오기 가능"
            {...exportAs("html")}
          />
          <RibbonMenu id="export" icon="export" label="다른 형식" title={hover(s, "내보내기", "export")}>
            {MORE_FORMATS.map((f) => (
              <FlyoutItem key={f.format} label={f.label} {...asItem(exportAs(f.format))} />
            ))}
          </RibbonMenu>
          <RibbonButton icon="print" label="인쇄" title={hover(s, "인쇄", "print")} {...action(s, "print")} />
        </RibbonGroup>
      )}
      <RibbonGroup label="관리">
        {hasMap && (
          <>
            <RibbonButton
              icon="history"
              label="버전 기록"
              title="예전 상태로 되돌리기"
              {...surface(s.openVersions)}
            />
            <RibbonButton
              icon="templateAdd"
              label="템플릿 저장"
              title="지금 맵을 내 템플릿으로 저장"
              {...surface(s.openSaveTemplate)}
            />
          </>
        )}
        <RibbonButton icon="delete" label="휴지통" title="지운 맵 되살리기" {...surface(s.openTrash)} />
        <RibbonButton
          icon="folder"
          label="문서 폴더"
          title="맵이 저장된 폴더 열기"
          {...surface(s.openDocumentsFolder)}
        />
        <RibbonButton
          icon="settings"
          label="설정"
          title="설정"
          {...surface(settings && (() => settings()))}
        />
      </RibbonGroup>
    </>
  );
}
