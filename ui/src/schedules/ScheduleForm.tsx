import { CalendarPlus, ChevronDown, Clock, RefreshCw } from '../icons';
import { useState } from 'preact/hooks';
import { useApp } from '../core/context';
import { Modal } from '../components/Modal';
import { StationLogo } from '../stations/StationLogo';
import type { RadioEntry } from '../stations/types';
import { createSchedule, DAY_NAMES, INITIAL_DRAFT, timeProblems, toggleDay, type ScheduleDraft } from './days';
import './schedules.css';

export function ScheduleForm({ station, onClose }: { station: RadioEntry; onClose(): void }) {
  const app = useApp();
  const [draft, setDraft] = useState<ScheduleDraft>(INITIAL_DRAFT);
  const time = (key: 'startTime' | 'endTime') => ({
    value: draft[key],
    onInput: (e: Event) => {
      const value = (e.currentTarget as HTMLInputElement).value;
      setDraft((d) => ({ ...d, [key]: value }));
    },
  });
  const problems = timeProblems(draft);
  const refused = draft.days.length === 0 || problems.startTime !== undefined || problems.endTime !== undefined;
  const save = () => {
    if (refused) return;
    const s = app.state;
    s.schedules.value = [...s.schedules.value, createSchedule(draft, station.id, Date.now())];
    onClose();
    app.notices.showNotice('Gravação agendada.', 'success');
  };
  return (
    <Modal eyebrow="GRAVAÇÃO AUTOMÁTICA" title="Novo agendamento" onClose={onClose}>
      <div class="schedule-station">
        <StationLogo radio={station} size={44} />
        <div>
          <span class="eyebrow">RÁDIO</span>
          <strong>{station.name}</strong>
        </div>
        <ChevronDown size={18} aria-hidden="true" class="schedule-chevron" />
      </div>
      <div class="schedule-times">
        <label class="field">
          <span>
            <Clock size={14} aria-hidden="true" /> Início
          </span>
          <input type="time" name="startTime" aria-invalid={problems.startTime !== undefined} {...time('startTime')} />
          {problems.startTime && <small class="field-error" role="alert">{problems.startTime}</small>}
        </label>
        <span class="schedule-until">até</span>
        <label class="field">
          <span>
            <Clock size={14} aria-hidden="true" /> Término
          </span>
          <input type="time" name="endTime" aria-invalid={problems.endTime !== undefined} {...time('endTime')} />
          {problems.endTime && <small class="field-error" role="alert">{problems.endTime}</small>}
        </label>
      </div>
      <fieldset class="schedule-days">
        <legend>Repetir nos dias</legend>
        {DAY_NAMES.map((name, day) => (
          <button
            key={name}
            type="button"
            class={draft.days.includes(day) ? 'day-toggle on' : 'day-toggle'}
            aria-pressed={draft.days.includes(day)}
            onClick={() => setDraft((d) => ({ ...d, days: toggleDay(d.days, day) }))}
          >
            {name}
          </button>
        ))}
      </fieldset>
      <p class="schedule-note">
        <RefreshCw size={14} aria-hidden="true" />
        Em caso de oscilação, o gravador tentará se reconectar ao mesmo arquivo.
      </p>
      <footer class="modal-footer">
        <button type="button" class="btn" onClick={onClose}>
          Cancelar
        </button>
        <button type="button" class="btn btn-primary" disabled={refused} onClick={save}>
          <CalendarPlus size={17} aria-hidden="true" />
          Salvar agendamento
        </button>
      </footer>
    </Modal>
  );
}
