import { useApp } from '../core/context';
import { fileName } from '../editor/session';
import { RecordingEditor } from '../editor/RecordingEditor';
import { ScheduleForm } from '../schedules/ScheduleForm';
import { errorText, fileUrl, invoke, isDesktopShell } from '../shell/bridge';
import { useRecording } from '../recordings/feature';
import { RECORDING_TEXTS as T } from '../recordings/texts';

/** The schedule form and the recording editor, over the main window's content. */
export function RecordingModals() {
  const app = useApp();
  const { editing, recorder } = useRecording();
  const s = app.state;
  const station = s.currentStation.value;
  const file = editing.value;
  const closeEditor = () => (editing.value = null);
  return (
    <>
      {s.scheduleFormOpen.value && station && (
        <ScheduleForm station={station} onClose={() => (s.scheduleFormOpen.value = false)} />
      )}
      {file && isDesktopShell() && (
        <RecordingEditor
          key={file.path}
          file={file}
          url={fileUrl(file.path)}
          onClose={closeEditor}
          trim={(inputPath, startSeconds, endSeconds, songTitle) =>
            invoke('trim_recording', { inputPath, startSeconds, endSeconds, songTitle })
          }
          onSaved={(path) => {
            closeEditor();
            void recorder.refreshRecordings().then(() => app.notices.showNotice(T.trimSaved(fileName(path)), 'success'));
          }}
          errorText={errorText}
        />
      )}
    </>
  );
}
