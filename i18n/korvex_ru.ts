<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>Application</name>
    <message>
        <source>Application already launched</source>
        <translation>Программа уже запущена</translation>
    </message>
</context>
<context>
    <name>AuricleMap</name>
    <message>
        <source> Auricle</source>
        <translation> Ушная раковина</translation>
    </message>
    <message>
        <source> Auricle+points</source>
        <translation> Ушная раковина+точки</translation>
    </message>
    <message>
        <source> Cartilage + contour</source>
        <translation> Хрящ + контур</translation>
    </message>
    <message>
        <source> Cartilage + contour+ Points</source>
        <translation> Хрящ + контур+ точки</translation>
    </message>
    <message>
        <source>Cannot open file &quot;%1&quot;. %2</source>
        <translation>Не удалось открыть файл &quot;%1&quot;. %2</translation>
    </message>
</context>
<context>
    <name>Base</name>
    <message>
        <source>Unknown error</source>
        <translation>Неизвестная ошибка</translation>
    </message>
    <message>
        <source>Failed to set data for &apos;%1&apos;</source>
        <translation>Не удалось записать данные для &apos;%1&apos;</translation>
    </message>
    <message>
        <source>
The settings are kept in the registry key HKEY_LOCAL_MACHINE%1.
Delete that key to reset them: the program starts with the default settings again.</source>
        <translation>
Настройки хранятся в разделе реестра HKEY_LOCAL_MACHINE%1.
Чтобы сбросить их, удалите этот раздел: программа снова запустится с настройками по умолчанию.</translation>
    </message>
    <message>
        <source>
The settings are kept in the file %1.
Delete that file to reset them: the program starts with the default settings again.</source>
        <translation>
Настройки хранятся в файле %1.
Чтобы сбросить их, удалите этот файл: программа снова запустится с настройками по умолчанию.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid integer value (setting %2)</source>
        <translation>&apos;%1&apos; не является допустимым целым числом (параметр %2)</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid boolean value (setting %2)</source>
        <translation>&apos;%1&apos; не является допустимым логическим значением (параметр %2)</translation>
    </message>
</context>
<context>
    <name>CardListModel</name>
    <message>
        <source>Number</source>
        <translation>Номер</translation>
    </message>
    <message>
        <source>Surname</source>
        <translation>Фамилия</translation>
    </message>
    <message>
        <source>Firsname</source>
        <translation>Имя</translation>
    </message>
    <message>
        <source>Patronymic</source>
        <translation>Отчество</translation>
    </message>
    <message>
        <source>Year of birth</source>
        <translation>Год рождения</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>Адрес</translation>
    </message>
    <message>
        <source>Telephone</source>
        <translation>Телефон</translation>
    </message>
    <message>
        <source>Occupation</source>
        <translation>Профессия</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Дата</translation>
    </message>
    <message>
        <source>Sex</source>
        <translation>Пол</translation>
    </message>
</context>
<context>
    <name>CardPage</name>
    <message>
        <source>New Card</source>
        <translation>Новая карточка</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Редактировать</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Удалить</translation>
    </message>
    <message>
        <source>New card(F5)</source>
        <translation>Новая карточка (F5)</translation>
    </message>
    <message>
        <source>Edit card(F4)</source>
        <translation>Редактировать карточку (F4)</translation>
    </message>
    <message>
        <source>Delete card (Del)</source>
        <translation>Удалить карточку (Del)</translation>
    </message>
    <message>
        <source>Alphabetical(F6)</source>
        <translation>По алфавиту (F6)</translation>
    </message>
    <message>
        <source>Numerical(F7)</source>
        <translation>По номеру (F7)</translation>
    </message>
    <message>
        <source>By date(F8)</source>
        <translation>По дате (F8)</translation>
    </message>
    <message>
        <source>Search(F3)</source>
        <translation>Поиск (F3)</translation>
    </message>
    <message>
        <source>Velmora PC KORVEX - </source>
        <translation>Velmora ПК KORVEX - </translation>
    </message>
    <message>
        <source>A diagnosis of this patient is being measured on another workstation: the card cannot be deleted until it has been saved or cancelled.</source>
        <translation>Диагностика этого пациента сейчас проводится на другом рабочем месте: карточку нельзя удалить, пока она не будет сохранена или отменена.</translation>
    </message>
</context>
<context>
    <name>Cards</name>
    <message>
        <source>Sex</source>
        <translation>Пол</translation>
    </message>
    <message>
        <source>Male</source>
        <translation>Мужской</translation>
    </message>
    <message>
        <source>Female</source>
        <translation>Женский</translation>
    </message>
    <message>
        <source>Fields for binding insertion</source>
        <translation>Поля, обязательные для заполнения</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>ОК</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Date entered incorrectly</source>
        <translation>Дата введена неверно</translation>
    </message>
    <message>
        <source>Year value must be over 1900</source>
        <translation>Год должен быть не меньше 1900</translation>
    </message>
</context>
<context>
    <name>CommPortLink</name>
    <message>
        <source>Cannot open COM%1</source>
        <translation>Не удалось открыть COM%1</translation>
    </message>
</context>
<context>
    <name>Connection</name>
    <message>
        <source>Could not find file &apos;%1&apos;.</source>
        <translation>Не удалось найти файл &apos;%1&apos;.</translation>
    </message>
    <message>
        <source>The database &apos;%1&apos; is being compressed by another copy of the program. Open it again when that has finished.</source>
        <translation>База данных &apos;%1&apos; сжимается другой копией программы. Откройте её снова, когда сжатие завершится.</translation>
    </message>
    <message>
        <source>The file &apos;%1&apos; is not a database of this program: it has no table &apos;%2&apos;.</source>
        <translation>Файл &apos;%1&apos; не является базой данных этой программы: в нём нет таблицы &apos;%2&apos;.</translation>
    </message>
    <message>
        <source>the integrity check gave no answer</source>
        <translation>проверка целостности не дала ответа</translation>
    </message>
    <message>
        <source>The database file &apos;%1&apos; is damaged: database disk image is malformed.
%2</source>
        <translation>Файл базы данных &apos;%1&apos; повреждён: образ базы данных на диске искажён.
%2</translation>
    </message>
    <message>
        <source>The database file &apos;%1&apos; cannot be used: %2</source>
        <translation>Файл базы данных &apos;%1&apos; нельзя использовать: %2</translation>
    </message>
    <message>
        <source>Operation is not allowed when the object is closed.</source>
        <translation>Операция недопустима, когда объект закрыт.</translation>
    </message>
    <message>
        <source>The database engine gave no connection handle.</source>
        <translation>Ядро базы данных не выдало дескриптор соединения.</translation>
    </message>
    <message>
        <source>The database &apos;%1&apos; is not a database of this program: it has no table &apos;%2&apos;.</source>
        <translation>База данных &apos;%1&apos; не является базой данных этой программы: в ней нет таблицы &apos;%2&apos;.</translation>
    </message>
    <message>
        <source>This is a task for a database file, not for a server.</source>
        <translation>Это действие для файла базы данных, а не для сервера.</translation>
    </message>
    <message>
        <source>Cannot connect to the database server %1: %2</source>
        <translation>Не удаётся подключиться к серверу базы данных %1: %2</translation>
    </message>
    <message>
        <source>The PostgreSQL driver of Qt is not installed (libqt6sql6-psql).</source>
        <translation>Драйвер PostgreSQL для Qt не установлен (libqt6sql6-psql).</translation>
    </message>
</context>
<context>
    <name>DataSet</name>
    <message>
        <source>%1: Cannot perform this operation on an open dataset</source>
        <translation>%1: Невозможно выполнить эту операцию с открытым набором данных</translation>
    </message>
    <message>
        <source>%1: Operation is not allowed when the object is closed.</source>
        <translation>%1: Операция недопустима, когда объект закрыт.</translation>
    </message>
    <message>
        <source>Parameter %1 has no default value.</source>
        <translation>Параметр %1 не имеет значения по умолчанию.</translation>
    </message>
    <message>
        <source>%1: Cannot perform this operation on a closed dataset</source>
        <translation>%1: Невозможно выполнить эту операцию с закрытым набором данных</translation>
    </message>
    <message>
        <source>%1: Cannot perform this operation on an empty dataset</source>
        <translation>%1: Невозможно выполнить эту операцию с пустым набором данных</translation>
    </message>
    <message>
        <source>%1: Insufficient key column information for updating</source>
        <translation>%1: Недостаточно сведений о ключевом столбце для обновления</translation>
    </message>
    <message>
        <source>%1: Insufficient key column information for deleting</source>
        <translation>%1: Недостаточно сведений о ключевом столбце для удаления</translation>
    </message>
    <message>
        <source>%1: Field &apos;%2&apos; not found</source>
        <translation>%1: Поле &apos;%2&apos; не найдено</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid integer value</source>
        <translation>&apos;%1&apos; не является допустимым целым числом</translation>
    </message>
    <message>
        <source>%1: Dataset not in edit or insert mode</source>
        <translation>%1: Набор данных не находится в режиме редактирования или вставки</translation>
    </message>
    <message>
        <source>This record was changed or deleted elsewhere (on another workstation) after it was read here. Your changes were not stored, so that nothing is overwritten; read it again and enter them once more.</source>
        <translation>Эта запись была изменена или удалена в другом месте (на другом рабочем месте) после того, как была прочитана здесь. Ваши изменения не сохранены, чтобы ничего не затереть; прочитайте запись заново и введите их ещё раз.</translation>
    </message>
</context>
<context>
    <name>Database</name>
    <message>
        <source>Cannot open the file &apos;%1&apos;: %2</source>
        <translation>Не удалось открыть файл &apos;%1&apos;: %2</translation>
    </message>
    <message>
        <source>Unrecognized database format &apos;%1&apos;.</source>
        <translation>Нераспознанный формат базы данных &apos;%1&apos;.</translation>
    </message>
    <message>
        <source>The database file &apos;%1&apos; is damaged: it is shorter than its contents.</source>
        <translation>Файл базы данных &apos;%1&apos; повреждён: он короче своего содержимого.</translation>
    </message>
    <message>
        <source>... and %1 more rows</source>
        <translation>... и ещё строк: %1</translation>
    </message>
    <message>
        <source>Could not find file &apos;%1&apos;.</source>
        <translation>Не удалось найти файл &apos;%1&apos;.</translation>
    </message>
    <message>
        <source>Database &apos;%1&apos; already exists.</source>
        <translation>База данных &apos;%1&apos; уже существует.</translation>
    </message>
    <message>
        <source>The database &apos;%1&apos; is marked read-only.</source>
        <translation>База данных &apos;%1&apos; помечена как доступная только для чтения.</translation>
    </message>
    <message>
        <source>The database &apos;%1&apos; is open in another copy of the program. Close it there, then compress it again.</source>
        <translation>База данных &apos;%1&apos; открыта в другой копии программы. Закройте её там и повторите сжатие.</translation>
    </message>
    <message>
        <source>Cannot give the compacted copy of &apos;%1&apos; the file&apos;s permissions.</source>
        <translation>Не удалось передать сжатой копии &apos;%1&apos; права доступа исходного файла.</translation>
    </message>
    <message>
        <source>Cannot replace &apos;%1&apos; with its compacted copy: %2</source>
        <translation>Не удалось заменить &apos;%1&apos; его сжатой копией: %2</translation>
    </message>
    <message>
        <source>Cannot read the template database &apos;%1&apos;: %2</source>
        <translation>Не удалось прочитать шаблон базы данных &apos;%1&apos;: %2</translation>
    </message>
    <message>
        <source>Cannot create the database file &apos;%1&apos;: %2</source>
        <translation>Не удалось создать файл базы данных &apos;%1&apos;: %2</translation>
    </message>
    <message>
        <source>Cannot write the database file &apos;%1&apos;: %2</source>
        <translation>Не удалось записать файл базы данных &apos;%1&apos;: %2</translation>
    </message>
    <message>
        <source>The database %1 holds values out of range:
%2

They are shown blank and are left in the file as they are. Everything else in the database can be used as usual.</source>
        <translation>База данных %1 содержит значения вне допустимого диапазона:
%2

Они показываются пустыми и остаются в файле без изменений. Всем остальным в базе данных можно пользоваться как обычно.</translation>
    </message>
    <message>
        <source>the integrity check gave no answer</source>
        <translation>проверка целостности не дала ответа</translation>
    </message>
    <message>
        <source>the copy failed its integrity check:
%1</source>
        <translation>копия не прошла проверку целостности:
%1</translation>
    </message>
    <message>
        <source>Cannot rename &apos;%1&apos; to &apos;%2&apos;: %3</source>
        <translation>Не удалось переименовать &apos;%1&apos; в &apos;%2&apos;: %3</translation>
    </message>
    <message>
        <source>cannot create the folder &apos;%1&apos;.</source>
        <translation>не удалось создать папку &apos;%1&apos;.</translation>
    </message>
    <message>
        <source>the folder &apos;%1&apos; is read-only.</source>
        <translation>папка &apos;%1&apos; доступна только для чтения.</translation>
    </message>
    <message>
        <source>No backup of the database &apos;%1&apos; was made: %2</source>
        <translation>Резервная копия базы данных &apos;%1&apos; не создана: %2</translation>
    </message>
    <message>
        <source>The copy &apos;%1&apos; is damaged: %2</source>
        <translation>Копия &apos;%1&apos; повреждена: %2</translation>
    </message>
    <message>
        <source>The database &apos;%1&apos; is open in another copy of the program. Close it there, then restore again.</source>
        <translation>База данных &apos;%1&apos; открыта в другой копии программы. Закройте её там и повторите восстановление.</translation>
    </message>
    <message>
        <source>The database &apos;%1&apos; could not be kept as a copy first: %2</source>
        <translation>Не удалось сначала сохранить копию базы данных &apos;%1&apos;: %2</translation>
    </message>
    <message>
        <source>The file &apos;%1&apos; is in the way of the restore.</source>
        <translation>Файл &apos;%1&apos; мешает восстановлению.</translation>
    </message>
    <message>
        <source>The copy &apos;%1&apos; could not be written beside the database: %2</source>
        <translation>Не удалось записать копию &apos;%1&apos; рядом с базой данных: %2</translation>
    </message>
    <message>
        <source>The database file &apos;%1&apos; is damaged: database disk image is malformed.
%2</source>
        <translation>Файл базы данных &apos;%1&apos; повреждён: образ базы данных на диске искажён.
%2</translation>
    </message>
    <message>
        <source>The database file &apos;%1&apos; cannot be used: %2</source>
        <translation>Файл базы данных &apos;%1&apos; нельзя использовать: %2</translation>
    </message>
    <message>
        <source>Copying the database failed: %1</source>
        <translation>Копирование базы данных не удалось: %1</translation>
    </message>
    <message>
        <source>Copying the table %1 failed: %2</source>
        <translation>Копирование таблицы %1 не удалось: %2</translation>
    </message>
    <message>
        <source>Cannot begin a transaction: %1</source>
        <translation>Не удаётся начать транзакцию: %1</translation>
    </message>
    <message>
        <source>Cannot commit the copy: %1</source>
        <translation>Не удаётся завершить копирование: %1</translation>
    </message>
    <message>
        <source>The database gave no answer: the connection to it is lost.</source>
        <translation>База данных не отвечает: связь с ней потеряна.</translation>
    </message>
</context>
<context>
    <name>DatabaseFiles</name>
    <message>
        <source>

The database %1 could not be opened again either:
%2</source>
        <translation>

Базу данных %1 также не удалось открыть повторно:
%2</translation>
    </message>
    <message>
        <source>The database %1 cannot be opened:
%2

The file was left as it is. Move it out of the program&apos;s folder to start with a new, empty default.vlm.</source>
        <translation>Не удаётся открыть базу данных %1:
%2

Файл оставлен без изменений. Переместите его из папки программы, чтобы начать работу с новой, пустой базой данных default.vlm.</translation>
    </message>
    <message>
        <source>The program found no detail from the database</source>
        <translation>Программа не нашла базу данных </translation>
    </message>
    <message>
        <source>.
The database default.vlm, that is in the root folder of the program, will be opened:
</source>
        <translation>.
Будет открыта база данных default.vlm из корневой папки программы:
</translation>
    </message>
    <message>
        <source>.
New database will be created named default.vlm, 
that will be placed in the root folder of the program</source>
        <translation>.
Будет создана новая база данных default.vlm, 
которая будет размещена в корневой папке программы</translation>
    </message>
    <message>
        <source>The database %1 cannot be opened:
%2

The file was left as it is. </source>
        <translation>Не удаётся открыть базу данных %1:
%2

Файл оставлен без изменений. </translation>
    </message>
    <message>
        <source>The program starts with the database default.vlm in its root folder:
</source>
        <translation>Программа запускается с базой данных default.vlm из своей корневой папки:
</translation>
    </message>
    <message>
        <source>The program starts with a new database default.vlm, created in its root folder:
</source>
        <translation>Программа запускается с новой базой данных default.vlm, созданной в её корневой папке:
</translation>
    </message>
    <message>
        <source>The database %1 cannot be opened either:
%2</source>
        <translation>Базу данных %1 тоже не удаётся открыть:
%2</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Открыть</translation>
    </message>
    <message>
        <source>Save as</source>
        <translation>Сохранить как</translation>
    </message>
    <message>
        <source>File already exists</source>
        <translation>Файл уже существует</translation>
    </message>
    <message>
        <source>File has been saved successfully</source>
        <translation>Файл успешно сохранён</translation>
    </message>
    <message>
        <source>The database was not saved as &quot;%1&quot;.
%2</source>
        <translation>База данных не сохранена как &quot;%1&quot;.
%2</translation>
    </message>
    <message>
        <source>Create a new database</source>
        <translation>Создать новую базу данных</translation>
    </message>
    <message>
        <source>File &quot;%1&quot; already exists and was left as it is.
Choose another name for the new database.</source>
        <translation>Файл &quot;%1&quot; уже существует и оставлен без изменений.
Выберите другое имя для новой базы данных.</translation>
    </message>
    <message>
        <source>The new database was not created.
%1</source>
        <translation>Новая база данных не создана.
%1</translation>
    </message>
    <message>
        <source>The database &quot;%1&quot; is marked read-only.
It was not compressed and was left as it is.</source>
        <translation>База данных &quot;%1&quot; помечена как доступная только для чтения.
Она не сжата и оставлена без изменений.</translation>
    </message>
    <message>
        <source>The folder &quot;%1&quot; is in the way of the compression.
The database was not compressed and was left as it is.</source>
        <translation>Папка &quot;%1&quot; мешает сжатию.
База данных не сжата и оставлена без изменений.</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; is in the way of the compression; it may be left from an interrupted one.
Delete it and compress the database?</source>
        <translation>Файл &quot;%1&quot; мешает сжатию; возможно, он остался от прерванного сжатия.
Удалить его и сжать базу данных?</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; could not be deleted: %2
The database was not compressed and was left as it is.</source>
        <translation>Не удалось удалить файл &quot;%1&quot;: %2
База данных не сжата и оставлена без изменений.</translation>
    </message>
    <message>
        <source>Optimisation was successful</source>
        <translation>Оптимизация выполнена успешно</translation>
    </message>
    <message>
        <source>The database was not compressed and was left as it was.
%1</source>
        <translation>База данных не сжата и оставлена в прежнем виде.
%1</translation>
    </message>
    <message>
        <source>Replace the database &quot;%1&quot; with its copy of %2 (%3 cards)?
The database as it is now is kept as a copy first.</source>
        <translation>Заменить базу данных &quot;%1&quot; её копией от %2 (карточек: %3)?
Текущая база данных сначала будет сохранена как копия.</translation>
    </message>
    <message>
        <source>The database was restored from its copy of %1.</source>
        <translation>База данных восстановлена из копии от %1.</translation>
    </message>
    <message>
        <source>
The database as it was before is kept as
%1</source>
        <translation>
Прежняя база данных сохранена как
%1</translation>
    </message>
    <message>
        <source>The database was not restored and was left as it was.
%1</source>
        <translation>База данных не восстановлена и оставлена без изменений.
%1</translation>
    </message>
    <message>
        <source>The database %1 is damaged; nothing is written to it. Restore it with File &gt; Restore from backup..., or copy what can be read to a new file with File &gt; Save as.</source>
        <translation>База данных %1 повреждена; в неё ничего не записывается. Восстановите её командой Файл &gt; Восстановить из резервной копии... или скопируйте то, что можно прочитать, в новый файл командой Файл &gt; Сохранить как.</translation>
    </message>
    <message>
        <source>The database %1 is damaged:
%2

The program writes nothing more to this file. Restore it from a backup with File &gt; Restore from backup..., or copy what can still be read to a new file with File &gt; Save as, and open that.</source>
        <translation>База данных %1 повреждена:
%2

Программа больше ничего не записывает в этот файл. Восстановите его из резервной копии командой Файл &gt; Восстановить из резервной копии... или скопируйте то, что ещё можно прочитать, в новый файл командой Файл &gt; Сохранить как и откройте его.</translation>
    </message>
    <message>
        <source>No backup was made: the database %1 is damaged.</source>
        <translation>Резервная копия не создана: база данных %1 повреждена.</translation>
    </message>
    <message>
        <source>The database server %1 cannot be used:
%2</source>
        <translation>Сервер базы данных %1 нельзя использовать:
%2</translation>
    </message>
    <message>
        <source>

The program starts with the database default.vlm in its root folder; what is entered now stays in that file. The next start tries the server again.
</source>
        <translation>

Программа запускается с базой данных default.vlm в своей корневой папке; всё, что вводится сейчас, остаётся в этом файле. При следующем запуске программа снова попробует подключиться к серверу.
</translation>
    </message>
    <message>
        <source>The program works on the database server %1. Its copies are made and restored on the server by its administrator.</source>
        <translation>Программа работает с сервером базы данных %1. Его копии делает и восстанавливает администратор сервера.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>The database %1 has none of the program&apos;s tables yet.
Create them, with the points and systems, and work on it?</source>
        <translation>В базе данных %1 ещё нет таблиц программы.
Создать их вместе с точками и системами и работать с ней?</translation>
    </message>
    <message>
        <source>The tables were not created on %1:
%2</source>
        <translation>Таблицы не созданы на %1:
%2</translation>
    </message>
    <message>
        <source>Points and systems are copied...</source>
        <translation>Копируются точки и системы...</translation>
    </message>
    <message>
        <source>The database %1 is not a database of this program: it has only the tables %2.</source>
        <translation>База данных %1 не является базой данных этой программы: в ней есть только таблицы %2.</translation>
    </message>
    <message>
        <source>The password was not kept: %1
The program asks for it at the next start; or put it into the file ~/.pgpass.</source>
        <translation>Пароль не сохранён: %1
Программа спросит его при следующем запуске; или запишите его в файл ~/.pgpass.</translation>
    </message>
    <message>
        <source>Open a file into the server</source>
        <translation>Открыть файл на сервере</translation>
    </message>
    <message>
        <source>The cards on the server %1 (%2) are replaced by those of the file %3 (%4), on every workstation.
Replace them?</source>
        <translation>Карточки на сервере %1 (%2) будут заменены карточками файла %3 (%4) на всех рабочих местах.
Заменить их?</translation>
    </message>
    <message>
        <source>The file is copied to the server...</source>
        <translation>Файл копируется на сервер...</translation>
    </message>
    <message>
        <source>The server&apos;s cards were left as they were.
%1</source>
        <translation>Карточки на сервере остались без изменений.
%1</translation>
    </message>
    <message>
        <source>Cancelled: the server&apos;s cards were left as they were.</source>
        <translation>Отменено: карточки на сервере остались без изменений.</translation>
    </message>
    <message>
        <source>The cards of the file are on the server now.</source>
        <translation>Карточки файла теперь на сервере.</translation>
    </message>
    <message>
        <source>The server&apos;s cards are copied...</source>
        <translation>Копируются карточки сервера...</translation>
    </message>
    <message>
        <source>Cancelled: no file was written.</source>
        <translation>Отменено: файл не записан.</translation>
    </message>
    <message>
        <source>A diagnosis is being measured on another workstation. The server&apos;s cards can be replaced once it has been saved or cancelled.</source>
        <translation>На другом рабочем месте идёт диагностика. Карточки на сервере можно заменить, когда она будет сохранена или отменена.</translation>
    </message>
</context>
<context>
    <name>Device</name>
    <message>
        <source>   Device in terapy mode</source>
        <translation>   Прибор в режиме терапии</translation>
    </message>
    <message>
        <source>   Device in FOLL mode</source>
        <translation>   Прибор в режиме FOLL</translation>
    </message>
    <message>
        <source>   Device in KORVEX mode</source>
        <translation>   Прибор в режиме KORVEX</translation>
    </message>
    <message>
        <source>   Device in KORVEX mode, Utest assessed</source>
        <translation>   Прибор в режиме KORVEX, Utest определено</translation>
    </message>
    <message>
        <source>   Dive in QUENTO mode</source>
        <translation>   Прибор в режиме QUENTO</translation>
    </message>
    <message>
        <source>Communication error %1 (system error %2: %3)</source>
        <translation>Ошибка связи %1 (системная ошибка %2: %3)</translation>
    </message>
    <message>
        <source>Error connection</source>
        <translation>Ошибка соединения</translation>
    </message>
    <message>
        <source>Error.</source>
        <translation>Ошибка.</translation>
    </message>
    <message>
        <source>   No connection with the device</source>
        <translation>   Нет связи с прибором</translation>
    </message>
    <message>
        <source>.
On Linux the serial ports belong to the group &quot;dialout&quot;: add your user to it (sudo usermod -aG dialout $USER) and log in again</source>
        <translation>.
В Linux последовательные порты принадлежат группе &quot;dialout&quot;: добавьте в неё своего пользователя (sudo usermod -aG dialout $USER) и войдите в систему заново</translation>
    </message>
    <message>
        <source>error %1</source>
        <translation>ошибка %1</translation>
    </message>
</context>
<context>
    <name>Diagnosis</name>
    <message>
        <source>KORVEX diagnosis (full examination)</source>
        <translation>Диагностика KORVEX (полное обследование)</translation>
    </message>
</context>
<context>
    <name>DiagnosisCommands</name>
    <message>
        <source>Velmora PC KORVEX      </source>
        <translation>Velmora ПК KORVEX      </translation>
    </message>
    <message>
        <source>   No connection with the device </source>
        <translation>   Нет связи с прибором </translation>
    </message>
    <message>
        <source>KORVEX diagnosis (Full examination)</source>
        <translation>Диагностика KORVEX (полное обследование)</translation>
    </message>
    <message>
        <source>left</source>
        <translation>левая</translation>
    </message>
    <message>
        <source>right</source>
        <translation>правая</translation>
    </message>
    <message>
        <source>   Point %1 (%2) not stored: %3</source>
        <translation>   Точка %1 (%2) не сохранена: %3</translation>
    </message>
    <message>
        <source>   All points of the route are measured: press Save (F2)</source>
        <translation>   Все точки маршрута измерены: нажмите «Сохранить» (F2)</translation>
    </message>
    <message>
        <source>   Points are stored again</source>
        <translation>   Точки снова сохраняются</translation>
    </message>
    <message>
        <source>cancellation of diagnosis</source>
        <translation>отмена диагностики</translation>
    </message>
    <message>
        <source>Cancel diagnosis ?</source>
        <translation>Отменить диагностику?</translation>
    </message>
    <message>
        <source>Delete diagnosis ?

Diagnosis %1 of %2</source>
        <translation>Удалить диагностику?

Диагностика №%1 от %2</translation>
    </message>
    <message>
        <source>Deletion of diagnosis</source>
        <translation>Удаление диагностики</translation>
    </message>
    <message>
        <source>Diagnosis saved successfully</source>
        <translation>Диагностика успешно сохранена</translation>
    </message>
    <message>
        <source>The points stored before are kept and the diagnosis stays open. The next points are stored as soon as the server can be reached again, and Save stores the diagnosis.</source>
        <translation>Точки, сохранённые ранее, не потеряны, диагностика остаётся открытой. Следующие точки будут сохранены, как только сервер снова станет доступен, а «Сохранить» сохранит диагностику.</translation>
    </message>
    <message>
        <source>The points stored before are kept and the diagnosis stays open. Make room on the disk: the next points are stored as soon as that is possible, and Save stores the diagnosis.</source>
        <translation>Точки, сохранённые ранее, не потеряны, диагностика остаётся открытой. Освободите место на диске: следующие точки будут сохранены, как только это станет возможно, а «Сохранить» сохранит диагностику.</translation>
    </message>
    <message>
        <source>Point %1 (%2 auricle) could not be stored in
%3

%4

%5</source>
        <translation>Точку %1 (%2 ушная раковина) не удалось сохранить в
%3

%4

%5</translation>
    </message>
</context>
<context>
    <name>DiagnosisListModel</name>
    <message>
        <source>in progress</source>
        <translation>идёт</translation>
    </message>
</context>
<context>
    <name>DiagnosisPage</name>
    <message>
        <source>Number</source>
        <translation>Номер</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Дата</translation>
    </message>
    <message>
        <source>U test</source>
        <translation>U тест</translation>
    </message>
    <message>
        <source>Notes</source>
        <translation>Примечания</translation>
    </message>
    <message>
        <source>Point name</source>
        <translation>Название точки</translation>
    </message>
    <message>
        <source>Left side</source>
        <translation>Левая сторона</translation>
    </message>
    <message>
        <source>Rigth side</source>
        <translation>Правая сторона</translation>
    </message>
</context>
<context>
    <name>DiagnosisRecords</name>
    <message>
        <source>A diagnosis of this patient is being measured on another workstation. A new one can be started when that one has been saved or cancelled.</source>
        <translation>Диагностика этого пациента сейчас проводится на другом рабочем месте. Новую можно начать, когда та будет сохранена или отменена.</translation>
    </message>
    <message>
        <source>A diagnosis of this patient is being measured on another workstation: no diagnosis of the patient can be deleted until it has been saved or cancelled.</source>
        <translation>Диагностика этого пациента сейчас проводится на другом рабочем месте: диагностики пациента нельзя удалять, пока она не будет сохранена или отменена.</translation>
    </message>
</context>
<context>
    <name>DiagnosisSession</name>
    <message>
        <source>Device in not turned on or the Com-port is not chosen
      Check Com-port settings
  Turn the device on and try again.</source>
        <translation>Прибор не включён или не выбран COM-порт
      Проверьте настройки COM-порта
  Включите прибор и повторите попытку.</translation>
    </message>
    <message>
        <source>The connection with the device is lost.
The points measured so far are kept.
Check the cable: the diagnosis goes on as soon as the device is back.</source>
        <translation>Связь с прибором потеряна.
Уже измеренные точки сохранены.
Проверьте кабель: диагностика продолжится, как только прибор снова будет на связи.</translation>
    </message>
    <message>
        <source>   The device is back: the diagnosis goes on</source>
        <translation>   Прибор снова на связи: диагностика продолжается</translation>
    </message>
</context>
<context>
    <name>HelpWindow</name>
    <message>
        <source>KORVEX user manual</source>
        <translation>Руководство пользователя KORVEX</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Назад</translation>
    </message>
    <message>
        <source>Forward</source>
        <translation>Вперёд</translation>
    </message>
    <message>
        <source>Contents</source>
        <translation>Содержание</translation>
    </message>
    <message>
        <source>&lt;h1&gt;KORVEX user manual&lt;/h1&gt;&lt;p&gt;The manual page was not found:&lt;/p&gt;&lt;p&gt;&lt;tt&gt;%1&lt;/tt&gt;&lt;/p&gt;</source>
        <translation>&lt;h1&gt;Руководство пользователя KORVEX&lt;/h1&gt;&lt;p&gt;Страница руководства не найдена:&lt;/p&gt;&lt;p&gt;&lt;tt&gt;%1&lt;/tt&gt;&lt;/p&gt;</translation>
    </message>
</context>
<context>
    <name>HistoryPage</name>
    <message>
        <source>Past medical history</source>
        <translation>Анамнез</translation>
    </message>
    <message>
        <source>Conclusion</source>
        <translation>Заключение</translation>
    </message>
    <message>
        <source>Recommendation</source>
        <translation>Рекомендации</translation>
    </message>
    <message>
        <source>Patient information</source>
        <translation>Сведения о пациенте</translation>
    </message>
    <message>
        <source>Surname</source>
        <translation>Фамилия</translation>
    </message>
    <message>
        <source>First name</source>
        <translation>Имя</translation>
    </message>
    <message>
        <source>Patronymic</source>
        <translation>Отчество</translation>
    </message>
    <message>
        <source>Year of birth</source>
        <translation>Год рождения</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>Адрес</translation>
    </message>
    <message>
        <source>Telephone</source>
        <translation>Телефон</translation>
    </message>
    <message>
        <source>Occupation</source>
        <translation>Профессия</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Дата</translation>
    </message>
    <message>
        <source>Velmora PC KORVEX      </source>
        <translation>Velmora ПК KORVEX      </translation>
    </message>
</context>
<context>
    <name>LiveIndicators</name>
    <message>
        <source>I, µA</source>
        <translation>I, мкА</translation>
    </message>
    <message>
        <source>U test, V</source>
        <translation>U тест, В</translation>
    </message>
    <message>
        <source>V</source>
        <translation>В</translation>
    </message>
    <message>
        <source>           Test voltage determination (Utest)</source>
        <translation>           Определение тестового напряжения (Utest)</translation>
    </message>
    <message>
        <source>Utest, V</source>
        <translation>Utest, В</translation>
    </message>
    <message>
        <source>Diagnosis current</source>
        <translation>Ток диагностики</translation>
    </message>
    <message>
        <source>Time, msec</source>
        <translation>Время, мс</translation>
    </message>
    <message>
        <source>Overload</source>
        <translation>Перегрузка</translation>
    </message>
    <message>
        <source>Low current !</source>
        <translation>Слабый ток!</translation>
    </message>
    <message>
        <source>Repeat once more</source>
        <translation>Повторите ещё раз</translation>
    </message>
</context>
<context>
    <name>ManualInput</name>
    <message>
        <source>Enter Utest</source>
        <translation>Введите Utest</translation>
    </message>
    <message>
        <source>Utest value cannot exceed 3.99 or be equal 0</source>
        <translation>Значение Utest не может превышать 3,99 или быть равным 0</translation>
    </message>
    <message>
        <source>Enter value in the table</source>
        <translation>Введите значения в таблицу</translation>
    </message>
</context>
<context>
    <name>Measurement</name>
    <message>
        <source>Incorrect input of the number.</source>
        <translation>Неверно введено число.</translation>
    </message>
</context>
<context>
    <name>MeasurementEngine</name>
    <message>
        <source>   Device in KORVEX mode</source>
        <translation>   Прибор в режиме KORVEX</translation>
    </message>
    <message>
        <source>Device is switched over into terapy mode 
Press Save or Cancel diagnosis key</source>
        <translation>Прибор переключён в режим терапии 
Нажмите кнопку сохранения или отмены диагностики</translation>
    </message>
    <message>
        <source>Device is switched over into FOLL mode 
Press Save or Cancel diagnosis key</source>
        <translation>Прибор переключён в режим FOLL 
Нажмите кнопку сохранения или отмены диагностики</translation>
    </message>
    <message>
        <source>АDevice is switched over into KORVEX mode 
Press Save or Cancel diagnosis key</source>
        <translation>Прибор переключён в режим KORVEX 
Нажмите кнопку сохранения или отмены диагностики</translation>
    </message>
</context>
<context>
    <name>PortMenu</name>
    <message>
        <source>Port is absent or busy COM</source>
        <translation>Порт отсутствует или занят: COM</translation>
    </message>
    <message>
        <source>.
<byte value="xd"/> To fix the problem or choose another com-port.</source>
        <translation>.
<byte value="xd"/> Устраните неполадку или выберите другой COM-порт.</translation>
    </message>
</context>
<context>
    <name>Reports</name>
    <message>
        <source>Point names</source>
        <translation>Названия точек</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>Левая</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>Правая</translation>
    </message>
    <message>
        <source>Notes</source>
        <translation>Примечания</translation>
    </message>
    <message>
        <source>Organisation  : ______________________________________________</source>
        <translation>Организация  : ______________________________________________</translation>
    </message>
    <message>
        <source>Doctor : ____________________________ ( _________________ )</source>
        <translation>Врач : ____________________________ ( _________________ )</translation>
    </message>
    <message>
        <source>Doctor: </source>
        <translation>Врач: </translation>
    </message>
    <message>
        <source> Year of birth: ____________</source>
        <translation> Год рождения: ____________</translation>
    </message>
    <message>
        <source>Year of birth : </source>
        <translation>Год рождения : </translation>
    </message>
    <message>
        <source>Sex : Male</source>
        <translation>Пол : мужской</translation>
    </message>
    <message>
        <source>Sex : Female</source>
        <translation>Пол : женский</translation>
    </message>
    <message>
        <source> Volt</source>
        <translation> В</translation>
    </message>
    <message>
        <source>Utest = ________ Volt</source>
        <translation>Utest = ________ В</translation>
    </message>
    <message>
        <source>Date of diagnosis :  </source>
        <translation>Дата диагностики :  </translation>
    </message>
    <message>
        <source> Date of diagnosis : _______________</source>
        <translation> Дата диагностики : _______________</translation>
    </message>
    <message>
        <source>Year of birth : ____________</source>
        <translation>Год рождения : ____________</translation>
    </message>
    <message>
        <source>Sex : _______________________</source>
        <translation>Пол : _______________________</translation>
    </message>
    <message>
        <source>Utest =  ________ Volt</source>
        <translation>Utest =  ________ В</translation>
    </message>
    <message>
        <source>Date of diagnosis : ________________</source>
        <translation>Дата диагностики : ________________</translation>
    </message>
    <message>
        <source>Past medical history:</source>
        <translation>Анамнез:</translation>
    </message>
    <message>
        <source>Conclusion :</source>
        <translation>Заключение :</translation>
    </message>
    <message>
        <source>Recommendation :</source>
        <translation>Рекомендации :</translation>
    </message>
    <message>
        <source>signature</source>
        <translation>подпись</translation>
    </message>
    <message>
        <source>Legend :</source>
        <translation>Соответствие величин измерений :</translation>
    </message>
    <message>
        <source> - no current significant for diagnostics </source>
        <translation> - нет диагностически значимого тока </translation>
    </message>
    <message>
        <source> - moderately expressed and expressed degenerative changes </source>
        <translation> - умеренно выраженные и выраженные дегенеративные изменения </translation>
    </message>
    <message>
        <source> - weakly expressed degenerative changes </source>
        <translation> - слабо выраженные дегенеративные изменения </translation>
    </message>
    <message>
        <source> - normal</source>
        <translation> - норма</translation>
    </message>
    <message>
        <source> - weakly expressed degree of pathology</source>
        <translation> - слабо выраженная степень патологии</translation>
    </message>
    <message>
        <source> - moderately expressed degree of pathology </source>
        <translation> - умеренно выраженная степень патологии </translation>
    </message>
    <message>
        <source> - expressed degree of pathology</source>
        <translation> - выраженная степень патологии</translation>
    </message>
    <message>
        <source>Cannot write %1: %2</source>
        <translation>Не удалось записать %1: %2</translation>
    </message>
    <message>
        <source>Cannot write %1</source>
        <translation>Не удалось записать %1</translation>
    </message>
    <message>
        <source>Surname  : </source>
        <translation>Фамилия  : </translation>
    </message>
    <message>
        <source>Surname  : ________________________________</source>
        <translation>Фамилия  : ________________________________</translation>
    </message>
    <message>
        <source>First name            : </source>
        <translation>Имя            : </translation>
    </message>
    <message>
        <source>First name            : ________________________________</source>
        <translation>Имя            : ________________________________</translation>
    </message>
    <message>
        <source>Patronymic : </source>
        <translation>Отчество : </translation>
    </message>
    <message>
        <source>Patronymic : ________________________________</source>
        <translation>Отчество : ________________________________</translation>
    </message>
    <message>
        <source>Results of electropuncture diagnosis by the KORVEX technique</source>
        <translation>Результаты электропунктурной диагностики по методу KORVEX</translation>
    </message>
    <message>
        <source>Organisation : ______________________________________________</source>
        <translation>Организация : ______________________________________________</translation>
    </message>
    <message>
        <source>Doctor : </source>
        <translation>Врач : </translation>
    </message>
    <message>
        <source>Report</source>
        <translation>Отчёт</translation>
    </message>
    <message>
        <source>

Save the report as a PDF file instead?</source>
        <translation>

Сохранить отчёт в файл PDF вместо этого?</translation>
    </message>
    <message>
        <source>The report could not be printed on &quot;%1&quot;.</source>
        <translation>Не удалось напечатать отчёт на принтере &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>The printer &quot;%1&quot; cannot be reached: %2</source>
        <translation>Принтер &quot;%1&quot; недоступен: %2</translation>
    </message>
    <message>
        <source>The printer &quot;%1&quot; is stopped, so the report was not sent to it.</source>
        <translation>Принтер &quot;%1&quot; остановлен, поэтому отчёт на него не отправлен.</translation>
    </message>
    <message>
        <source>The printer &quot;%1&quot; does not accept jobs, so the report was not sent to it.</source>
        <translation>Принтер &quot;%1&quot; не принимает задания, поэтому отчёт на него не отправлен.</translation>
    </message>
    <message>
        <source>The printer &quot;%1&quot; refused the report: %2</source>
        <translation>Принтер &quot;%1&quot; отклонил отчёт: %2</translation>
    </message>
    <message>
        <source>Save the report as PDF</source>
        <translation>Сохранить отчёт в PDF</translation>
    </message>
    <message>
        <source>PDF files (*.pdf)</source>
        <translation>Файлы PDF (*.pdf)</translation>
    </message>
    <message>
        <source>Save as PDF</source>
        <translation>Сохранить в PDF</translation>
    </message>
    <message>
        <source>No printer is installed. Save the report as a PDF file instead?</source>
        <translation>Принтер не установлен. Сохранить отчёт в файл PDF?</translation>
    </message>
</context>
<context>
    <name>RestoreDialog</name>
    <message>
        <source>Restore from backup</source>
        <translation>Восстановление из резервной копии</translation>
    </message>
    <message>
        <source>There are no copies of the database %1 yet.</source>
        <translation>Копий базы данных %1 пока нет.</translation>
    </message>
    <message>
        <source>Copies of the database %1, the newest first:</source>
        <translation>Копии базы данных %1, сначала новые:</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Дата</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Размер</translation>
    </message>
    <message>
        <source>Cards</source>
        <translation>Карточек</translation>
    </message>
    <message>
        <source> (kept before a restore)</source>
        <translation> (сохранена перед восстановлением)</translation>
    </message>
    <message>
        <source>damaged</source>
        <translation>повреждена</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Восстановить</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
</context>
<context>
    <name>RouteEditor</name>
    <message>
        <source>Save route</source>
        <translation>Сохранить маршрут</translation>
    </message>
    <message>
        <source>Avelable point</source>
        <translation>Доступные точки</translation>
    </message>
    <message>
        <source>Route point</source>
        <translation>Точки маршрута</translation>
    </message>
    <message>
        <source>Route name</source>
        <translation>Название маршрута</translation>
    </message>
    <message>
        <source>Route is saved</source>
        <translation>Маршрут сохранён</translation>
    </message>
</context>
<context>
    <name>Routes</name>
    <message>
        <source>KORVEX diagnosis (by system)</source>
        <translation>Диагностика KORVEX (по системам)</translation>
    </message>
    <message>
        <source>KORVEX diagnosis (express)</source>
        <translation>Диагностика KORVEX (экспресс)</translation>
    </message>
    <message>
        <source>KORVEX diagnosis (Full examination)</source>
        <translation>Диагностика KORVEX (полное обследование)</translation>
    </message>
    <message>
        <source>KORVEX diagnosis (individual route)</source>
        <translation>Диагностика KORVEX (индивидуальный маршрут)</translation>
    </message>
</context>
<context>
    <name>SerialLink</name>
    <message>
        <source>Cannot open COM%1 (%2): %3</source>
        <translation>Не удалось открыть COM%1 (%2): %3</translation>
    </message>
</context>
<context>
    <name>ServerDialog</name>
    <message>
        <source>Clinic database server</source>
        <translation>Сервер базы данных клиники</translation>
    </message>
    <message>
        <source>Several workstations of a clinic can share one card index on a PostgreSQL server. A database without the program&apos;s tables gets them, with the points and systems.</source>
        <translation>Несколько рабочих мест клиники могут вести одну картотеку на сервере PostgreSQL. База данных без таблиц программы получит их вместе с точками и системами.</translation>
    </message>
    <message>
        <source>Keep the password in the desktop&apos;s key store</source>
        <translation>Хранить пароль в хранилище ключей рабочего стола</translation>
    </message>
    <message>
        <source>Server (name or address):</source>
        <translation>Сервер (имя или адрес):</translation>
    </message>
    <message>
        <source>Port:</source>
        <translation>Порт:</translation>
    </message>
    <message>
        <source>Database:</source>
        <translation>База данных:</translation>
    </message>
    <message>
        <source>User:</source>
        <translation>Пользователь:</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Пароль:</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Подключить</translation>
    </message>
    <message>
        <source>Work on the file again</source>
        <translation>Снова работать с файлом</translation>
    </message>
</context>
<context>
    <name>SexColumnDelegate</name>
    <message>
        <source>Male</source>
        <translation>Мужской</translation>
    </message>
    <message>
        <source>Female</source>
        <translation>Женский</translation>
    </message>
</context>
<context>
    <name>Shell</name>
    <message>
        <source>Velmora-PK</source>
        <translation>Velmora-ПК</translation>
    </message>
    <message>
        <source>Attention</source>
        <translation>Внимание</translation>
    </message>
</context>
<context>
    <name>SimulatedDeviceLink</name>
    <message>
        <source>Cannot open COM%1 (simulated device): %2</source>
        <translation>Не удалось открыть COM%1 (имитатор прибора): %2</translation>
    </message>
    <message>
        <source>the device is unplugged</source>
        <translation>прибор отключён</translation>
    </message>
    <message>
        <source>no such port</source>
        <translation>такого порта нет</translation>
    </message>
</context>
<context>
    <name>StatsPage</name>
    <message>
        <source>Velmora PC KORVEX      </source>
        <translation>Velmora ПК KORVEX      </translation>
    </message>
</context>
<context>
    <name>StatsTableModel</name>
    <message>
        <source>Point name</source>
        <translation>Название точки</translation>
    </message>
    <message>
        <source>Left auricle</source>
        <translation>Левая ушная раковина</translation>
    </message>
    <message>
        <source>Right auricle</source>
        <translation>Правая ушная раковина</translation>
    </message>
</context>
<context>
    <name>TFIO</name>
    <message>
        <source>Doctor&apos;s name</source>
        <translation>Имя врача</translation>
    </message>
    <message>
        <source>Enter the doctor&apos;s name</source>
        <translation>Введите имя врача</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>ОК</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
</context>
<context>
    <name>TFInform</name>
    <message>
        <source>Test of connection between the Velmora PC and the computer</source>
        <translation>Проверка связи между Velmora ПК и компьютером</translation>
    </message>
    <message>
        <source>Port test</source>
        <translation>Проверка портов</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Attention</source>
        <translation>Внимание</translation>
    </message>
    <message>
        <source>Check connection of device to the computer.
The device must be turned on.
To commence verification, press the button</source>
        <translation>Проверьте подключение прибора к компьютеру.
Прибор должен быть включён.
Чтобы начать проверку, нажмите кнопку</translation>
    </message>
    <message>
        <source> - Available</source>
        <translation> - доступен</translation>
    </message>
    <message>
        <source>Device search</source>
        <translation>Поиск прибора</translation>
    </message>
    <message>
        <source>Connection to  =&gt; COM</source>
        <translation>Подключение к  =&gt; COM</translation>
    </message>
    <message>
        <source>No Available port in you computer
<byte value="xd"/></source>
        <translation>На вашем компьютере нет доступных портов
<byte value="xd"/></translation>
    </message>
    <message>
        <source>Found in your computer :
<byte value="xd"/></source>
        <translation>Найдено на вашем компьютере :
<byte value="xd"/></translation>
    </message>
    <message>
        <source>Available ports - </source>
        <translation>Доступных портов - </translation>
    </message>
    <message>
        <source>Device Connected to =&gt; COM_</source>
        <translation>Прибор подключён к =&gt; COM_</translation>
    </message>
    <message>
        <source>Perform necessary settings in the program.
<byte value="xd"/></source>
        <translation>Выполните необходимые настройки в программе.
<byte value="xd"/></translation>
    </message>
    <message>
        <source>Device not found
<byte value="xd"/></source>
        <translation>Прибор не найден
<byte value="xd"/></translation>
    </message>
</context>
<context>
    <name>TFKrvReport</name>
    <message>
        <source>The report has no database.</source>
        <translation>У отчёта нет базы данных.</translation>
    </message>
    <message>
        <source>Report</source>
        <translation>Отчёт</translation>
    </message>
</context>
<context>
    <name>TFKrvStat</name>
    <message>
        <source>The report has no database.</source>
        <translation>У отчёта нет базы данных.</translation>
    </message>
    <message>
        <source>Statistics report</source>
        <translation>Отчёт по статистике</translation>
    </message>
</context>
<context>
    <name>TFileOption</name>
    <message>
        <source>Settings of the report</source>
        <translation>Настройки отчёта</translation>
    </message>
    <message>
        <source>New Doctor</source>
        <translation>Новый врач</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Удалить</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Редактировать</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>ОК</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Reception by Doctor:</source>
        <translation>Приём ведёт врач:</translation>
    </message>
    <message>
        <source>Physicians:</source>
        <translation>Врачи:</translation>
    </message>
    <message>
        <source>Name of the organisation:</source>
        <translation>Название организации:</translation>
    </message>
    <message>
        <source>Doctor removal</source>
        <translation>Удаление врача</translation>
    </message>
    <message>
        <source>Remuve dortor?</source>
        <translation>Удалить врача?</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>The setting Porog = %1 is out of its range (1 to 10000): 70 is used.</source>
        <translation>Параметр Porog = %1 вне допустимого диапазона (от 1 до 10000): используется 70.</translation>
    </message>
    <message>
        <source>Today </source>
        <translation>Сегодня </translation>
    </message>
    <message>
        <source>Ver %1.%2</source>
        <translation>Версия %1.%2</translation>
    </message>
    <message>
        <source>Card index</source>
        <translation>Картотека</translation>
    </message>
    <message>
        <source>KORVEX diagnosis</source>
        <translation>Диагностика KORVEX</translation>
    </message>
    <message>
        <source>Statistics</source>
        <translation>Статистика</translation>
    </message>
    <message>
        <source>Past medical history</source>
        <translation>Анамнез</translation>
    </message>
    <message>
        <source>Routes</source>
        <translation>Маршруты</translation>
    </message>
    <message>
        <source>Automatic mode</source>
        <translation>Авторежим</translation>
    </message>
    <message>
        <source>Sound</source>
        <translation>Звук</translation>
    </message>
    <message>
        <source>Saving of results</source>
        <translation>Сохранение результатов</translation>
    </message>
    <message>
        <source>Save measured parameteres?</source>
        <translation>Сохранить измеренные параметры?</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Файл</translation>
    </message>
    <message>
        <source>&amp;New base</source>
        <translation>&amp;Новая база</translation>
    </message>
    <message>
        <source>&amp;Open</source>
        <translation>&amp;Открыть</translation>
    </message>
    <message>
        <source>Save &amp;as</source>
        <translation>Сохранить &amp;как</translation>
    </message>
    <message>
        <source>Settings of the &amp;report</source>
        <translation>Настройки о&amp;тчёта</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>В&amp;ыход</translation>
    </message>
    <message>
        <source>&amp;Card index</source>
        <translation>&amp;Картотека</translation>
    </message>
    <message>
        <source>&amp;New card</source>
        <translation>&amp;Новая карточка</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Редактировать</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>&amp;Удалить</translation>
    </message>
    <message>
        <source>&amp;alpthabetical</source>
        <translation>По &amp;алфавиту</translation>
    </message>
    <message>
        <source>N&amp;umerical</source>
        <translation>По но&amp;меру</translation>
    </message>
    <message>
        <source>&amp;By date</source>
        <translation>По &amp;дате</translation>
    </message>
    <message>
        <source>&amp;Search</source>
        <translation>&amp;Поиск</translation>
    </message>
    <message>
        <source>KORVEX &amp;diagnosis</source>
        <translation>&amp;Диагностика KORVEX</translation>
    </message>
    <message>
        <source>&amp;New diagnosis</source>
        <translation>&amp;Новая диагностика</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Сохранить</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Отменить</translation>
    </message>
    <message>
        <source>&amp;Automatic mode</source>
        <translation>&amp;Автоматический режим</translation>
    </message>
    <message>
        <source>Show &amp;promt</source>
        <translation>Показать &amp;подсказку</translation>
    </message>
    <message>
        <source>&amp;Manual input</source>
        <translation>&amp;Ручной ввод</translation>
    </message>
    <message>
        <source>&amp;Report</source>
        <translation>О&amp;тчёт</translation>
    </message>
    <message>
        <source>&amp;Service</source>
        <translation>&amp;Сервис</translation>
    </message>
    <message>
        <source>&amp;Port selection</source>
        <translation>Выбор &amp;порта</translation>
    </message>
    <message>
        <source>&amp;Compress database</source>
        <translation>&amp;Сжать базу данных</translation>
    </message>
    <message>
        <source>S&amp;ettings</source>
        <translation>&amp;Настройки</translation>
    </message>
    <message>
        <source>Cer&amp;tificate</source>
        <translation>Се&amp;ртификат</translation>
    </message>
    <message>
        <source>&amp;Velmora PC certificate</source>
        <translation>&amp;Сертификат Velmora ПК</translation>
    </message>
    <message>
        <source>Show a &amp;promt</source>
        <translation>Показать &amp;подсказку</translation>
    </message>
    <message>
        <source>Hide the &amp;promt </source>
        <translation>Скрыть &amp;подсказку </translation>
    </message>
    <message>
        <source>New diagnosis (F5)</source>
        <translation>Новая диагностика (F5)</translation>
    </message>
    <message>
        <source>Save (F2)</source>
        <translation>Сохранить (F2)</translation>
    </message>
    <message>
        <source>Delete (Del)</source>
        <translation>Удалить (Del)</translation>
    </message>
    <message>
        <source>Cancel (Esc)</source>
        <translation>Отменить (Esc)</translation>
    </message>
    <message>
        <source>Mode</source>
        <translation>Режим</translation>
    </message>
    <message>
        <source>Show promt</source>
        <translation>Показать подсказку</translation>
    </message>
    <message>
        <source>Manual input mode</source>
        <translation>Режим ручного ввода</translation>
    </message>
    <message>
        <source>Report</source>
        <translation>Отчёт</translation>
    </message>
    <message>
        <source>Number of diagnoses is greater than 10</source>
        <translation>Количество диагностик больше 10</translation>
    </message>
    <message>
        <source>Restore from &amp;backup...</source>
        <translation>Восстановить из &amp;резервной копии...</translation>
    </message>
    <message>
        <source>Server: %1</source>
        <translation>Сервер: %1</translation>
    </message>
    <message>
        <source>Clinic &amp;server...</source>
        <translation>&amp;Сервер клиники...</translation>
    </message>
</context>
<context>
    <name>TForm2</name>
    <message>
        <source>New card</source>
        <translation>Новая карточка</translation>
    </message>
    <message>
        <source>Surname</source>
        <translation>Фамилия</translation>
    </message>
    <message>
        <source>First name</source>
        <translation>Имя</translation>
    </message>
    <message>
        <source>Patronymic</source>
        <translation>Отчество</translation>
    </message>
    <message>
        <source>Year of birth</source>
        <translation>Год рождения</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>Адрес</translation>
    </message>
    <message>
        <source>Telephone</source>
        <translation>Телефон</translation>
    </message>
    <message>
        <source>Occupation</source>
        <translation>Профессия</translation>
    </message>
    <message>
        <source>Indicate patient&apos;s sex</source>
        <translation>Укажите пол пациента</translation>
    </message>
    <message>
        <source>Enter patient&apos;s surname</source>
        <translation>Введите фамилию пациента</translation>
    </message>
</context>
<context>
    <name>TForm3</name>
    <message>
        <source>Delete</source>
        <translation>Удалить</translation>
    </message>
    <message>
        <source>Number</source>
        <translation>Номер</translation>
    </message>
    <message>
        <source>Surname</source>
        <translation>Фамилия</translation>
    </message>
    <message>
        <source>First name</source>
        <translation>Имя</translation>
    </message>
    <message>
        <source>Patronymic</source>
        <translation>Отчество</translation>
    </message>
    <message>
        <source>Year of birth</source>
        <translation>Год рождения</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>Адрес</translation>
    </message>
    <message>
        <source>Telephone</source>
        <translation>Телефон</translation>
    </message>
    <message>
        <source>Occupation</source>
        <translation>Профессия</translation>
    </message>
    <message>
        <source>Delete card?</source>
        <translation>Удалить карточку?</translation>
    </message>
</context>
<context>
    <name>TForm4</name>
    <message>
        <source>Search</source>
        <translation>Поиск</translation>
    </message>
    <message>
        <source>Enter surname</source>
        <translation>Введите фамилию</translation>
    </message>
</context>
<context>
    <name>TForm5</name>
    <message>
        <source>Edit</source>
        <translation>Редактировать</translation>
    </message>
    <message>
        <source>Number</source>
        <translation>Номер</translation>
    </message>
    <message>
        <source>Surname</source>
        <translation>Фамилия</translation>
    </message>
    <message>
        <source>First name</source>
        <translation>Имя</translation>
    </message>
    <message>
        <source>Patronymic</source>
        <translation>Отчество</translation>
    </message>
    <message>
        <source>Year of birth</source>
        <translation>Год рождения</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>Адрес</translation>
    </message>
    <message>
        <source>Telephone</source>
        <translation>Телефон</translation>
    </message>
    <message>
        <source>Occupation</source>
        <translation>Профессия</translation>
    </message>
    <message>
        <source>Enter patient&apos;s surname</source>
        <translation>Введите фамилию пациента</translation>
    </message>
</context>
<context>
    <name>TForm6</name>
    <message>
        <source>Settings</source>
        <translation>Настройки</translation>
    </message>
    <message>
        <source>Test of connection between 
the devive and the computer. 
Turn on the device and
press Search</source>
        <translation>Проверка связи между 
прибором и компьютером. 
Включите прибор и
нажмите «Поиск»</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Поиск</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Port identification</source>
        <translation>Определение порта</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>ОК</translation>
    </message>
    <message>
        <source>Port names</source>
        <translation>Имена портов</translation>
    </message>
</context>
<context>
    <name>TForm8</name>
    <message>
        <source>Routes</source>
        <translation>Маршруты</translation>
    </message>
    <message>
        <source>Route%1</source>
        <translation>Маршрут%1</translation>
    </message>
    <message>
        <source>Route1</source>
        <translation>Маршрут1</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>ОК</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Choose one of the routes from the list.</source>
        <translation>Выберите один из маршрутов в списке.</translation>
    </message>
    <message>
        <source>Cardiovascular system</source>
        <translation>Сердечно-сосудистая система</translation>
    </message>
    <message>
        <source>Respiratory system</source>
        <translation>Дыхательная система</translation>
    </message>
    <message>
        <source>Nervous system</source>
        <translation>Нервная система</translation>
    </message>
    <message>
        <source>Musculoskeletal system</source>
        <translation>Опорно-двигательная система</translation>
    </message>
    <message>
        <source>Digestive system</source>
        <translation>Пищеварительная система</translation>
    </message>
    <message>
        <source>Urogenital sysmem</source>
        <translation>Мочеполовая система</translation>
    </message>
    <message>
        <source>Sexual system</source>
        <translation>Половая система</translation>
    </message>
    <message>
        <source>Endocrine system</source>
        <translation>Эндокринная система</translation>
    </message>
    <message>
        <source>Ear, nose, throat system</source>
        <translation>ЛОР-органы</translation>
    </message>
    <message>
        <source>Eye</source>
        <translation>Органы зрения</translation>
    </message>
    <message>
        <source>Immunity system</source>
        <translation>Иммунная система</translation>
    </message>
    <message>
        <source>Other</source>
        <translation>Прочее</translation>
    </message>
    <message>
        <source>Express               </source>
        <translation>Экспресс               </translation>
    </message>
    <message>
        <source>Individual route</source>
        <translation>Индивидуальный маршрут</translation>
    </message>
    <message>
        <source>By systems</source>
        <translation>По системам</translation>
    </message>
    <message>
        <source>Full examination</source>
        <translation>Полное обследование</translation>
    </message>
</context>
<context>
    <name>TForm9</name>
    <message>
        <source>Velmora PC</source>
        <translation>Velmora ПК</translation>
    </message>
    <message>
        <source>Electropuncture diagnosis of auricular points</source>
        <translation>Электропунктурная диагностика аурикулярных точек</translation>
    </message>
    <message>
        <source>Ver %1.%2</source>
        <translation>Версия %1.%2</translation>
    </message>
</context>
<context>
    <name>TRepStatW</name>
    <message>
        <source>RepStatW</source>
        <translation>Отчёт по статистике</translation>
    </message>
    <message>
        <source>Full report   (by system)</source>
        <translation>Полный отчёт   (по системам)</translation>
    </message>
    <message>
        <source>Report  (express) (by system)</source>
        <translation>Отчёт  (экспресс) (по системам)</translation>
    </message>
    <message>
        <source>Full report </source>
        <translation>Полный отчёт </translation>
    </message>
    <message>
        <source>To  printer</source>
        <translation>На принтер</translation>
    </message>
    <message>
        <source>To screen</source>
        <translation>На экран</translation>
    </message>
    <message>
        <source>Symmetry graph</source>
        <translation>Симметричный график</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>ОК</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
</context>
<context>
    <name>TReportW</name>
    <message>
        <source>Report</source>
        <translation>Отчёт</translation>
    </message>
    <message>
        <source>Form (by system)</source>
        <translation>Бланк (по системам)</translation>
    </message>
    <message>
        <source>Full report (by system)</source>
        <translation>Полный отчёт (по системам)</translation>
    </message>
    <message>
        <source>Form (express) (by system)</source>
        <translation>Бланк (экспресс) (по системам)</translation>
    </message>
    <message>
        <source>report(express) (by system)</source>
        <translation>Отчёт (экспресс) (по системам)</translation>
    </message>
    <message>
        <source>Form</source>
        <translation>Бланк</translation>
    </message>
    <message>
        <source>Full report</source>
        <translation>Полный отчёт</translation>
    </message>
    <message>
        <source>Reporting</source>
        <translation>Формирование отчёта</translation>
    </message>
    <message>
        <source>Display recommendation</source>
        <translation>Показывать рекомендации</translation>
    </message>
    <message>
        <source>Display past medical history</source>
        <translation>Показывать анамнез</translation>
    </message>
    <message>
        <source>Display conlusion</source>
        <translation>Показывать заключение</translation>
    </message>
    <message>
        <source>To printer</source>
        <translation>На принтер</translation>
    </message>
    <message>
        <source>To screen</source>
        <translation>На экран</translation>
    </message>
    <message>
        <source>Dont display graph</source>
        <translation>Не показывать график</translation>
    </message>
    <message>
        <source>Symmetry graph</source>
        <translation>Симметричный график</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>ОК</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
</context>
</TS>
