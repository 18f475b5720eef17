import { Calendar, Plus, Trash2 } from '../icons';
import { IconButton } from '../components/IconButton';
import { useApp } from '../core/context';
import { EmptyState } from '../components/EmptyState';
import { PageHeader } from '../components/PageHeader';
import { formatDays } from './days';
import './schedules.css';

export function SchedulesView() {
  const app = useApp();
  const s = app.state;
  const entries = s.schedules.value;
  const open = () => (s.scheduleFormOpen.value = true);
  const update = (id: string, change: (e: (typeof entries)[number]) => (typeof entries)[number] | null) => {
    s.schedules.value = entries.flatMap((e) => {
      if (e.id !== id) return [e];
      const next = change(e);
      return next ? [next] : [];
    });
  };
  return (
    <div class="schedules-view">
      <PageHeader eyebrow="AUTOMAÇÃO" title="Agendamentos" subtitle="Suas rádios gravadas nos dias e horários certos.">
        <button type="button" class="btn btn-primary" onClick={open}>
          <Plus size={17} aria-hidden="true" />
          Novo agendamento
        </button>
      </PageHeader>
      {entries.length === 0 ? (
        <EmptyState
          icon={Calendar}
          title="Nenhuma gravação agendada"
          text="Crie uma rotina semanal para o Ondalume gravar mesmo quando estiver minimizado."
          action="Criar agendamento"
          onClick={open}
        />
      ) : (
        <ul class="schedule-list">
          {entries.map((e) => {
            const station = s.catalogue.value.find((r) => r.id === e.radioId);
            return (
              <li key={e.id} class="schedule-card" data-id={e.id}>
                <div class="schedule-time">
                  <strong>{e.startTime}</strong>
                  <span>até {e.endTime}</span>
                </div>
                <div class="schedule-text">
                  <strong class="ellipsis">{station ? station.name : 'Rádio removida'}</strong>
                  <span>{formatDays(Array.isArray(e.days) ? e.days : [])}</span>
                </div>
                <label class="switch" title={e.enabled ? 'Ativo' : 'Inativo'}>
                  <input
                    type="checkbox"
                    role="switch"
                    checked={e.enabled === true}
                    aria-label={`Agendamento ${e.startTime} ativo`}
                    onChange={() => update(e.id, (x) => ({ ...x, enabled: !x.enabled }))}
                  />
                  <span class="switch-track" />
                </label>
                <IconButton label="Excluir" onClick={() => update(e.id, () => null)}>
                  <Trash2 size={17} aria-hidden="true" />
                </IconButton>
              </li>
            );
          })}
        </ul>
      )}
    </div>
  );
}
