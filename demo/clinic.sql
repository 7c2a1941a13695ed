-- Sample data for the Varnock demo: one day of outpatient visits at a small clinic, in Thai.
-- Every visit is dated today, so the reports always have something to say. The names are made up.
CREATE DATABASE clinic_demo CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci;
USE clinic_demo;

CREATE TABLE visits (
  id INT PRIMARY KEY,
  visit_date DATE NOT NULL,
  visit_time TIME NOT NULL,
  hn CHAR(8) NOT NULL,
  patient VARCHAR(100) NOT NULL,
  clinic VARCHAR(60) NOT NULL,
  doctor VARCHAR(100) NOT NULL,
  fee DECIMAL(10, 2) NOT NULL
);

-- 80 visits, one every five minutes from 08:05: the visit list is long enough for two messages.
INSERT INTO visits
WITH RECURSIVE n (i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 80)
SELECT i,
       CURDATE(),
       SEC_TO_TIME(8 * 3600 + i * 300),
       CONCAT('68-', LPAD(i * 1379 % 100000, 5, '0')),
       CONCAT(ELT(1 + i % 12, 'นายสมชาย', 'นางสาวมาลี', 'นายประเสริฐ', 'นางวันเพ็ญ', 'ด.ช.ภูมิ',
                  'นางสาวกนกพร', 'นายวีระ', 'นางบุญมี', 'ด.ญ.ใบเตย', 'นายอนุชา', 'นางสุภาพ',
                  'นายธีรศักดิ์'),
              ' ',
              ELT(1 + i * 7 % 10, 'ใจดี', 'รักไทย', 'ศรีสวัสดิ์', 'บุญมา', 'แก้วใส', 'ทองคำ',
                  'พูลผล', 'มั่นคง', 'สายบัว', 'เพชรงาม')),
       ELT(1 + i % 7, 'อายุรกรรม', 'อายุรกรรม', 'อายุรกรรม', 'กุมารเวชกรรม', 'กุมารเวชกรรม',
           'ทันตกรรม', 'แพทย์แผนไทย'),
       ELT(1 + i % 7, 'พญ.วราภรณ์ ศรีสุข', 'พญ.วราภรณ์ ศรีสุข', 'พญ.วราภรณ์ ศรีสุข',
           'นพ.ธนากร วงศ์ไทย', 'นพ.ธนากร วงศ์ไทย', 'ทพญ.ปิยะนุช แสงทอง', 'พท.ป.สุดารัตน์ ใจงาม'),
       ELT(1 + i % 5, '150.00', '250.00', '320.50', '480.00', '1200.00')
FROM n;
