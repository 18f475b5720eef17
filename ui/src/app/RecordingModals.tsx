import { useApp } from '../core/context';
import { fileName } from '../editor/session';
import { Suspense } from 'preact/compat';
import { onDemand } from '../core/onDemand';
import { errorText, fileUrl, invoke, isDesktopShell } from '../shell/bridge';
import { useRecording } from '../recordings/feature';
import { RECORDING_TEXTS as T } from '../recordings/texts';

// Both load on first use: the editor brings the waveform's drawing with it.
const RecordingEditor = onDemand(() => import('../editor/RecordingEditor').then((m) => m.RecordingEditor));
const ScheduleForm = onDemand(() => import('../schedules/ScheduleForm').then((m) => m.ScheduleForm));

/** The schedule form and the recording editor, over the main window's content. */
export function RecordingModals() {
  const app = useApp();
  const { editing, recorder } = useRecording();
  const s = app.state;
  const station = s.currentStation.value;
  const file = editing.value;
  const closeEditor = () => (editing.value = null);
  return (
    <Suspense fallback={null}>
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
    </Suspense>
  );
}
